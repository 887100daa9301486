/*
 * Lets the user enter four radial-adjustment coefficients, see the adjusted result next to the
 * source picture, and hand that result back to the caller. The constructor builds the grid: the
 * four edits, whose first texts come from the settings store or from the table's defaults, then
 * two picture panes, the view choice, Apply, the standard buttons and a status bar with a progress
 * gauge. Apply parses the texts and runs RadialAdjust into a new graphic, and it replaces
 * `adjusted_` only when that succeeds. TakeAdjusted moves the result out and SetPicture discards
 * it. The destructor writes the texts back. Each service callback is tested before use, so any of
 * them may be left empty.
 */
#include "imaging/dialogs/radial_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "imaging/dialogs/effect_texts.h"
#include "imaging/dialogs/picture_pane.h"
#include "imaging/processing/retouch.h"
#include "platform/wait_cursor.h"

namespace lumora {

TRadialDialog::TRadialDialog(const TPixelGraphic& picture, TServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName("frmBarrel");
  setWindowTitle(QString::fromUtf8(effect_texts::kRadialCaption.data()));
  // The dialog keeps its own `original`, and the pane below is given a pointer to this member
  // rather than to the caller's picture, so the caller's object need not outlive the dialog.
  original.Assign(&picture);
  auto* grid = new QGridLayout(this);
  const char* names[4] = {"eA", "eB", "eC", "eD"};
  for (int i = 0; i < 4; ++i) {
    // Captions and first texts from the coefficients' table: "-0.02", "0", "0", "1".
    const TFilterParam& param = kRadialParams[i];
    std::optional<QString> text;
    // Either an empty readSetting or a nullopt answer falls back to the table's default formatted
    // by QString::number; for example, -0.02 becomes the text "-0.02".
    if (services_.readSetting) text = services_.readSetting(kRadialSettingNames[i]);
    edits_[i] = new QLineEdit(text.value_or(QString::number(param.defaultValue)), this);
    edits_[i]->setObjectName(names[i]);
    grid->addWidget(new QLabel(QString::fromUtf8(param.label.data(), qsizetype(param.label.size())), this), 0, i);
    grid->addWidget(edits_[i], 1, i);
  }
  grid->addWidget(new QLabel("Original", this), 2, 0, 1, 2);
  grid->addWidget(new QLabel("Adjusted", this), 2, 2, 1, 2);
  original_ = new TPicturePane(this);
  original_->setObjectName("PGImage1");
  original_->setMinimumSize(200, 160);
  original_->SetPicture(&original);
  adjustedPane_ = new TPicturePane(this);
  adjustedPane_->setObjectName("PGImage2");
  adjustedPane_->setMinimumSize(200, 160);
  grid->addWidget(original_, 3, 0, 1, 2);
  grid->addWidget(adjustedPane_, 3, 2, 1, 2);
  grid->addWidget(new QLabel("View", this), 4, 0);
  view_ = new QComboBox(this);
  view_->setObjectName("ComboBox1");
  view_->addItems({"Original Size", "Shrink to fit"});
  view_->setCurrentIndex(1);
  grid->addWidget(view_, 4, 1);
  apply_ = new QPushButton("Apply", this);
  apply_->setObjectName("btnSmBarrel");
  grid->addWidget(apply_, 4, 3);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  grid->addWidget(buttons, 5, 0, 1, 4);
  auto* status = new QStatusBar(this);
  status->setObjectName("SB1");
  status->setSizeGripEnabled(false);
  // The gauge sits in the status bar and runs 0..100 as a percentage of RadialAdjust's progress; 0
  // means idle.
  gauge_ = new QProgressBar(status);
  gauge_->setRange(0, 100);
  gauge_->setValue(0);
  gauge_->setFixedWidth(50);
  gauge_->setTextVisible(false);
  // This empty widget takes the stretch, which pushes the gauge to the right-hand end of the
  // status bar.
  status->addWidget(new QWidget(status), 1);
  status->addWidget(gauge_);
  grid->addWidget(status, 6, 0, 1, 4);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (services_.showHelp) services_.showHelp(kRadialHelpTopic);
  });
  connect(apply_, &QPushButton::clicked, this, &TRadialDialog::Apply);
  // Index 1 ("Shrink to fit") turns fitting on for both panes together; index 0 shows both at
  // original size.
  connect(view_, &QComboBox::currentIndexChanged, this, [this](int index) {
    original_->SetFit(index == 1);
    adjustedPane_->SetFit(index == 1);
  });
}

TRadialDialog::~TRadialDialog() {
  // Without writeSetting nothing is saved. Otherwise the texts are stored exactly as typed, even
  // when Apply would reject them.
  if (!services_.writeSetting) return;
  for (int i = 0; i < 4; ++i) services_.writeSetting(kRadialSettingNames[i], edits_[i]->text());
}

void TRadialDialog::SetPicture(const TPixelGraphic& picture) {
  original.Assign(&picture);
  original_->SetPicture(&original);
  adjusted_.reset();
  adjustedPane_->SetPicture(nullptr);
}

void TRadialDialog::Apply() {
  TRadialParams params;
  // These pointers follow the order of `edits_` (Outer, Middle, Inner, Scaling), so edit i fills
  // the field at the same index.
  double* values[4] = {&params.Outer, &params.Middle, &params.Inner, &params.Scaling};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    *values[i] = QLocale::c().toDouble(edits_[i]->text().trimmed(), &ok);
    // The loop stops at the first text that is not a number. Only the local `params` has been
    // written by then, so `adjusted_` and both panes stay as they were.
    if (!ok) {
      if (services_.showMessage) services_.showMessage(QString::fromUtf8(effect_texts::kInvalidValues.data()));
      return;
    }
  }
  // The wait cursor lasts until Apply returns, including the early return from the catch block.
  platform::WaitCursor wait;
  // The result goes into a fresh graphic so that a throwing RadialAdjust leaves the previous
  // adjusted picture and its pane untouched.
  auto result = std::make_unique<TPixelGraphic>();
  result->OnProgress = [this](TPixelGraphic&, int step, int max, bool&) {
    // Integer percentage: step 30 of max 120 gives 25, and a zero max shows 100 instead of
    // dividing by zero.
    gauge_->setValue(max > 0 ? step * 100 / max : 100);
  };
  try {
    RadialAdjust(*result, original, params);
  } catch (const EPixelGraphic& e) {
    gauge_->setValue(0);
    if (services_.showMessage) services_.showMessage(QString::fromUtf8(e.what()));
    return;
  }
  // The callback is cleared before the graphic is stored, so the kept picture no longer holds a
  // lambda that captures `this`.
  result->OnProgress = nullptr;
  gauge_->setValue(0);
  adjusted_ = std::move(result);
  adjustedPane_->SetPicture(adjusted_.get());
}

// One Apply allows one hand-over. After a successful call the dialog holds no adjusted picture, so
// a second call shows the "not applied" message and returns false.
bool TRadialDialog::TakeAdjusted(TPixelGraphic& shown) {
  if (!adjusted_) {
    if (services_.showMessage) services_.showMessage(QString::fromUtf8(effect_texts::kRadialNotApplied.data()));
    return false;
  }
  // `shown` receives the adjusted picture through Assign. Then the dialog drops its own copy and
  // clears the adjusted pane.
  shown.Assign(adjusted_.get());
  adjusted_.reset();
  adjustedPane_->SetPicture(nullptr);
  return true;
}

}  // namespace lumora
