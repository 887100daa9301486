/*
 * Builds the Frame Setup dialog's two tabs and ties each control to one field of the dialog's own
 * TFrameSetup copy. A control's signal writes the model. Handlers whose change can trigger a
 * coupling rule, or alter shown derived values, then call ShowSetup. ShowSetup pushes the whole
 * model back into the controls with their signals blocked, so refreshing never writes the model
 * again. The constructor builds both tabs before its ShowSetup call, because ShowSetup uses every
 * control pointer.
 */
#include "albums/frame_setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <span>

#include "albums/albums_texts.h"
#include "platform/color_dialog.h"
#include "platform/colors.h"

namespace lumora::albums {
namespace {

// The returned box has no parent yet and is owned by the layout it is later added to.
QSpinBox* SpinBox(int minimum, int maximum, int step, const QString& hint) {
  auto* spin = new QSpinBox;
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  spin->setToolTip(hint);
  return spin;
}

QComboBox* ComboBox(std::span<const char* const> items) {
  auto* combo = new QComboBox;
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  return combo;
}

// A group box of radio buttons, one per item, numbered in order.
QGroupBox* RadioGroup(const QString& title, std::span<const char* const> items, QButtonGroup*& group, int columns) {
  // The button group is parented to the box, so both live equally long. A button's id is its item
  // index, which the caption handlers cast straight to the enum.
  auto* box = new QGroupBox(title);
  auto* grid = new QGridLayout(box);
  group = new QButtonGroup(box);
  // Rows round up and buttons fill each column top to bottom. Six items in two columns give three
  // rows, putting items 0 to 2 in column 0. Six items in three columns give two rows, so item 2
  // starts column 1. Two items in two columns share row 0.
  const int rows = int(items.size() + columns - 1) / columns;
  for (int i = 0; i < int(items.size()); ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(items[i]));
    group->addButton(button, i);
    grid->addWidget(button, i % rows, i / rows);
  }
  return box;
}

// An id without a button leaves the group as it is.
void Check(QButtonGroup* group, int id) {
  if (QAbstractButton* button = group->button(id)) button->setChecked(true);
}

}  // namespace

// The dialog edits its copy of the setup; the caller reads the result through Setup().
TfAPrefs::TfAPrefs(const TFrameSetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
  setObjectName(QStringLiteral("fAPrefs"));
  setWindowTitle(texts::kFrameSetupTitle);
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget;
  auto* images = new QWidget;
  auto* captions = new QWidget;
  BuildImagesTab(images);
  BuildCaptionsTab(captions);
  PageControl1->addTab(images, texts::kImagesTab);
  PageControl1->addTab(captions, texts::kCaptionsTab);
  layout->addWidget(PageControl1);
  auto* buttons = new QDialogButtonBox;
  // The only button has the accept role, and the dialog's accepted signal is connected to accept.
  OKButton = buttons->addButton(texts::kOK, QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  ShowSetup();
}

void TfAPrefs::BuildImagesTab(QWidget* page) {
  auto* form = new QFormLayout(page);
  ColumnsEdit = SpinBox(kMinCells, kMaxCells, 1, texts::kColumnsHint);
  RowsEdit = SpinBox(kMinCells, kMaxCells, 1, texts::kRowsHint);
  BorderEdit = SpinBox(kMinFrameBorder, kMaxFrameBorder, kFrameBorderStep, texts::kFrameBorderHint);
  FramesCheck = new QCheckBox(texts::kPrintFrames);
  FramesCheck->setToolTip(texts::kPrintFramesHint);
  PerSheetLabel = new QLabel;
  EffectCombo = ComboBox(texts::kBorderEffectItems);
  QualityCombo = ComboBox(texts::kQualityItems);
  QualityCombo->setToolTip(texts::kResizingQualityHint);
  form->addRow(texts::kColumns, ColumnsEdit);
  form->addRow(texts::kRows, RowsEdit);
  form->addRow(texts::kImagesPerSheet, PerSheetLabel);
  form->addRow(texts::kFrameBorder, BorderEdit);
  form->addRow(QString(), FramesCheck);
  form->addRow(texts::kBorderEffect, EffectCombo);
  form->addRow(texts::kResizingQuality, QualityCombo);

  // Columns and rows refresh the controls so the images-per-sheet label follows the product.
  connect(ColumnsEdit, &QSpinBox::valueChanged, this, [this](int v) {
    setup_.Columns = v;
    ShowSetup();
  });
  connect(RowsEdit, &QSpinBox::valueChanged, this, [this](int v) {
    setup_.Rows = v;
    ShowSetup();
  });
  // Nothing else depends on these values, so they only write the model.
  connect(BorderEdit, &QSpinBox::valueChanged, this, [this](int v) { setup_.Border = v; });
  connect(FramesCheck, &QCheckBox::toggled, this, [this](bool on) { setup_.PrintFrames = on; });
  // An index of -1 means no item is selected and is ignored.
  connect(EffectCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) setup_.BorderEffect = TBorderEffect(i);
  });
  connect(QualityCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) setup_.Quality = TResizeQuality(i);
  });
}

void TfAPrefs::BuildCaptionsTab(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  QGroupBox* options = RadioGroup(texts::kCaptionOptions, texts::kCaptionOptionItems, CaptionGroup, 2);
  CustomEdit = new QLineEdit;
  // The filter makes a mouse press in the custom caption field choose the Custom option.
  CustomEdit->installEventFilter(this);
  options->layout()->addWidget(CustomEdit);
  layout->addWidget(options);
  layout->addWidget(RadioGroup(texts::kCaptionPlacement, texts::kPlacementItems, PlacementGroup, 2));
  // Kept so that ShowSetup can enable it only while captions are embedded.
  PositionBox = RadioGroup(texts::kEmbeddedPosition, texts::kEmbeddedPositionItems, PositionGroup, 3);
  layout->addWidget(PositionBox);
  auto* colorBox = new QGroupBox(texts::kCaptionColor);
  auto* colorRow = new QHBoxLayout(colorBox);
  ColorButton = new QPushButton;
  ColorButton->setObjectName(QStringLiteral("ColorButton"));
  ColorButton->setFixedSize(48, 24);
  colorRow->addWidget(ColorButton);
  colorRow->addStretch();
  TransparentCheck = new QCheckBox(texts::kTransparentBackground);
  layout->addWidget(colorBox);
  layout->addWidget(TransparentCheck);

  // A caption click goes through the coupling rules, and ShowSetup then shows any border the rules
  // changed.
  connect(CaptionGroup, &QButtonGroup::idClicked, this, [this](int id) {
    ChangeCaptionOption(setup_, TCaptionOption(id));
    ShowSetup();
  });
  connect(PlacementGroup, &QButtonGroup::idClicked, this, [this](int id) {
    ChangeCaptionPlacement(setup_, TCaptionPlacement(id));
    ShowSetup();
  });
  connect(PositionGroup, &QButtonGroup::idClicked, this,
          [this](int id) { setup_.EmbeddedPosition = TEmbeddedPosition(id); });
  // textEdited fires only for the user's typing, not for ShowSetup's setText, so the model's text
  // is never echoed back.
  connect(CustomEdit, &QLineEdit::textEdited, this,
          [this](const QString& text) { setup_.CustomCaption = text.toStdString(); });
  connect(TransparentCheck, &QCheckBox::toggled, this, [this](bool on) { setup_.TransparentBackground = on; });
  connect(ColorButton, &QPushButton::clicked, this, &TfAPrefs::ChangeColor);
}

// The press is still passed on, so the field gets focus and its cursor as usual. A repeated press
// while Custom is already chosen changes nothing.
bool TfAPrefs::eventFilter(QObject* watched, QEvent* event) {
  // A click into the custom caption's field chooses the custom caption.
  if (watched == CustomEdit && event->type() == QEvent::MouseButtonPress) {
    ChangeCaptionOption(setup_, TCaptionOption::Custom);
    ShowSetup();
  }
  return QDialog::eventFilter(watched, event);
}

void TfAPrefs::ChangeColor() {
  // A setting that gives no colour opens the dialog on black.
  const QColor initial = platform::ColorFromSetting(setup_.CaptionColor, palette()).value_or(Qt::black);
  // Only a returned colour changes the model and the swatch.
  if (const auto color = platform::AskColor(initial, this)) {
    setup_.CaptionColor = std::int32_t(platform::ColorToSetting(*color));
    ShowSetup();
  }
}

void TfAPrefs::ShowSetup() {
  // The button groups are listed because their idClicked signals must be silenced as well. Without
  // the block, setValue and setCurrentIndex would re-enter the handlers.
  const QList<QObject*> controls = {ColumnsEdit,   RowsEdit,     BorderEdit,      FramesCheck,
                                    EffectCombo,   QualityCombo, CaptionGroup,    PlacementGroup,
                                    PositionGroup, CustomEdit,   TransparentCheck};
  for (QObject* control : controls) control->blockSignals(true);
  ColumnsEdit->setValue(setup_.Columns);
  RowsEdit->setValue(setup_.Rows);
  BorderEdit->setValue(setup_.Border);
  FramesCheck->setChecked(setup_.PrintFrames);
  EffectCombo->setCurrentIndex(int(setup_.BorderEffect));
  QualityCombo->setCurrentIndex(int(setup_.Quality));
  Check(CaptionGroup, int(setup_.CaptionOption));
  Check(PlacementGroup, int(setup_.Placement));
  Check(PositionGroup, int(setup_.EmbeddedPosition));
  PositionBox->setEnabled(EmbeddedPositionEnabled(setup_));
  // Only a different text is set, so the user's cursor and editing state survive a refresh.
  if (CustomEdit->text().toStdString() != setup_.CustomCaption)
    CustomEdit->setText(QString::fromStdString(setup_.CustomCaption));
  TransparentCheck->setChecked(setup_.TransparentBackground);
  PerSheetLabel->setText(QString::number(setup_.ImagesPerSheet()));
  // The 36x14 swatch fits inside the 48x24 button and shows the caption colour, falling back to
  // black.
  QPixmap swatch(36, 14);
  swatch.fill(platform::ColorFromSetting(setup_.CaptionColor, palette()).value_or(Qt::black));
  ColorButton->setIcon(swatch);
  ColorButton->setIconSize(swatch.size());
  for (QObject* control : controls) control->blockSignals(false);
}

}  // namespace lumora::albums
