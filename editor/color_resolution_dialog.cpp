/*
 * Builds the colour-resolution dialog from one depth radio group (1, 4, 8 and 24 bits, each id its
 * bit count) and one palette group for each paletted depth, filled from kChoiceControls. Clicking
 * a palette choice, editing a colour count or clicking the system-colour box also checks the depth
 * that owns it, so Choice reads the depth first and then that depth's palette group. Plan joins
 * the choice with the parsed counts, and UpdateOk re-evaluates OK whenever a count's text changes.
 */
#include "editor/color_resolution_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/editor_texts.h"

namespace lumora::editor {
namespace {

using C = TColorRezChoice;

// One palette choice: its enum value, the object name given to its radio button, and its label.
struct TChoiceControl {
  C Choice;
  const char* Name;
  const QString* Text;
};

// Buttons are appended to their depth's box in this order; the box comes from the choice's bit
// count.
const TChoiceControl kChoiceControls[] = {
    {C::BlackWhite1, "BC1BlackWhiteRB", &texts::kBlackAndWhite},
    {C::Optimized1, "BC1OptimizedRB", &texts::kOptimized},
    {C::Gray4, "BC4Gray4RB", &texts::kGray4},
    {C::SysGray4, "BC4GraySys4RB", &texts::kGraySys4},
    {C::Gray16, "BC4Gray16RB", &texts::kGray16},
    {C::Sys16, "BC4Sys16RB", &texts::kSys16},
    {C::Optimized4, "BC4OptimizedRB", &texts::kOptimized},
    {C::Gray236, "BC8Gray236RB", &texts::kGray236},
    {C::Gray256, "BC8Gray256RB", &texts::kGray256},
    {C::Special125, "BC8Special125RB", &texts::kSpecial125},
    {C::Special216, "BC8Special216RB", &texts::kSpecial216},
    {C::Special252, "BC8Special252RB", &texts::kSpecial252},
    {C::Optimized8, "BC8OptimizedRB", &texts::kOptimized},
};

// Maps a bit count to a box index; anything but 1, 4 or 8 gives 3, the 24-bit box, which has no
// palette group.
int DepthIndex(int bitCount) { return bitCount == 1 ? 0 : bitCount == 4 ? 1 : bitCount == 8 ? 2 : 3; }
constexpr int kDepths[4] = {1, 4, 8, 24};

}  // namespace

TfrmColorRez::TfrmColorRez(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmColorRez"));
  setWindowTitle(texts::kColorResolutionTitle);
  depths_ = new QButtonGroup(this);
  const char* depthNames[4] = {"BC1RB", "BC4RB", "BC8RB", "BC24RB"};
  const QString* depthTexts[4] = {&texts::kDepth1, &texts::kDepth4, &texts::kDepth8, &texts::kDepth24};
  QGroupBox* boxes[4];
  QVBoxLayout* boxLayouts[4];
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(*depthTexts[i], this);
    button->setObjectName(QString::fromLatin1(depthNames[i]));
    // The id is the bit count, so checkedId() and button(8) work in bits, not box indices.
    depths_->addButton(button, kDepths[i]);
    boxes[i] = new QGroupBox(this);
    boxLayouts[i] = new QVBoxLayout(boxes[i]);
    boxLayouts[i]->addWidget(button);
    if (i < 3) {
      // Only the three paletted depths get a palette group; capturing i makes a click in it check
      // that depth.
      palettes_[i] = new QButtonGroup(this);
      connect(palettes_[i], &QButtonGroup::buttonClicked, this, [this, i](QAbstractButton*) {
        depths_->button(kDepths[i])->setChecked(true);
      });
    }
  }
  // TrueColor24 has no palette button, so ChoiceButton(TrueColor24) returns the 24-bit depth
  // button.
  choiceButtons_[int(C::TrueColor24)] = static_cast<QRadioButton*>(depths_->button(24));
  for (const TChoiceControl& c : kChoiceControls) {
    const int depth = DepthIndex(ChoiceBitCount(c.Choice));
    auto* button = new QRadioButton(*c.Text, boxes[depth]);
    button->setObjectName(QString::fromLatin1(c.Name));
    // The palette id is the enum value, which Choice converts straight back.
    palettes_[depth]->addButton(button, int(c.Choice));
    choiceButtons_[int(c.Choice)] = button;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 0, 0);
    row->addWidget(button);
    if (c.Choice == C::Optimized4 || c.Choice == C::Optimized8) {
      const bool four = c.Choice == C::Optimized4;
      // The defaults 16 and 252 match the value_or fallbacks in Plan.
      auto* edit = new QLineEdit(four ? QStringLiteral("16") : QStringLiteral("252"), boxes[depth]);
      edit->setObjectName(four ? QStringLiteral("BC4ColorsEdit") : QStringLiteral("BC8ColorsEdit"));
      edit->setMaximumWidth(50);
      (four ? count4_ : count8_) = edit;
      row->addWidget(new QLabel(four ? texts::kColors4 : texts::kColors8, boxes[depth]));
      row->addWidget(edit);
      // textEdited fires only for user edits, so setting the text from code leaves the selection
      // alone, while textChanged below fires for both and keeps OK in step.
      connect(edit, &QLineEdit::textEdited, this, [this, button, depth](const QString&) {
        button->setChecked(true);
        depths_->button(kDepths[depth])->setChecked(true);
      });
      connect(edit, &QLineEdit::textChanged, this, [this](const QString&) { UpdateOk(); });
    }
    row->addStretch();
    boxLayouts[depth]->addLayout(row);
    if (c.Choice == C::Optimized8) {
      includeSys_ = new QCheckBox(texts::kIncludeSys16, boxes[depth]);
      includeSys_->setObjectName(QStringLiteral("BC8OptimizedIncludeSys16CB"));
      includeSys_->setChecked(true);
      // clicked, unlike toggled, fires only on user clicks, so setChecked from code does not
      // select Optimized8.
      connect(includeSys_, &QCheckBox::clicked, this, [this] {
        choiceButtons_[int(C::Optimized8)]->setChecked(true);
        depths_->button(8)->setChecked(true);
      });
      auto* sysRow = new QHBoxLayout;
      sysRow->setContentsMargins(40, 0, 0, 0);
      sysRow->addWidget(includeSys_);
      boxLayouts[depth]->addLayout(sysRow);
    }
  }
  // Each exclusive group gets a default: 24 bits overall, and black-and-white, the 16 system
  // colours and optimized 8-bit within their depths, so switching depth always finds a palette
  // selected.
  depths_->button(24)->setChecked(true);
  choiceButtons_[int(C::BlackWhite1)]->setChecked(true);
  choiceButtons_[int(C::Sys16)]->setChecked(true);
  choiceButtons_[int(C::Optimized8)]->setChecked(true);

  dithering_ = new QCheckBox(texts::kDithering, this);
  dithering_->setObjectName(QStringLiteral("DitheringCB"));
  dithering_->setChecked(true);
  weighting_ = new QCheckBox(texts::kRGBWeighting, this);
  weighting_->setObjectName(QStringLiteral("RGBWeightingCB"));
  weighting_->setChecked(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(boxes[0], 0, 0);
  grid->addWidget(boxes[1], 1, 0);
  // The 8-bit box spans two rows beside the 1- and 4-bit boxes, and the 24-bit box spans both
  // columns below.
  grid->addWidget(boxes[2], 0, 1, 2, 1);
  grid->addWidget(boxes[3], 2, 0, 1, 2);
  auto* checks = new QHBoxLayout;
  checks->addWidget(dithering_);
  checks->addWidget(weighting_);
  checks->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(checks);
  layout->addWidget(buttons);
  // Run once here because the textChanged connections only fire on later changes.
  UpdateOk();
}

QRadioButton* TfrmColorRez::ChoiceButton(TColorRezChoice choice) const { return choiceButtons_[int(choice)]; }

QRadioButton* TfrmColorRez::DepthButton(int bitCount) const {
  return static_cast<QRadioButton*>(depths_->button(bitCount));
}

TColorRezChoice TfrmColorRez::Choice() const {
  const int depth = depths_->checkedId();
  // checkedId is -1 when no depth is checked, which falls back to true colour like 24.
  if (depth == 24 || depth < 0) return C::TrueColor24;
  return TColorRezChoice(palettes_[DepthIndex(depth)]->checkedId());
}

TColorRezPlan TfrmColorRez::Plan() const {
  // Counts that do not parse fall back to 16 and 252.
  return ColorRezPlanFor(Choice(), ParseColorCount(count4_->text()).value_or(16),
                         ParseColorCount(count8_->text()).value_or(252), includeSys_->isChecked());
}

void TfrmColorRez::UpdateOk() { ok_->setEnabled(ColorResolutionOkEnabled(count4_->text(), count8_->text())); }

}  // namespace lumora::editor
