/*
 * Builds a fixed-size dialog of group boxes holding radio groups, sliders, check boxes and number
 * edits. Each radio group is a QButtonGroup whose button ids are the codec values, so reading a
 * choice is a checkedId lookup. LoadFrom turns the current codec settings into inputs through
 * SaveOptionsInputsFrom and sets every control, and Inputs reads them back. OK closes the dialog,
 * and its accepted signal runs StoreOptions, which passes the inputs through StoreSaveOptions,
 * writes the resulting settings back and shows any error. Execute reloads the controls before each
 * run, so they reflect settings changed since construction.
 */
#include "editor/save_options_form.h"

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
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include "editor/editor_texts.h"
#include "platform/message_box.h"

namespace lumora::editor {
namespace {

// The dialog's fixed size. Every group below has to fit in 400 by 700 pixels, which is why the
// grids use tight margins.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 700;

// One radio button: its object name, its caption and the codec value used as its id in the group.
// caption is a reference, read only while AddChoices runs.
struct TChoice {
  const char* name;
  const QString& caption;
  int value;
};

// A label with its radio buttons below it (stacked or side by side) in one exclusive
// group; each button's id is its codec value. Labels sit above the buttons so no caption
// is cut off in the dialog's fixed width.
QButtonGroup* AddChoices(QWidget* owner, QGridLayout* grid, int row, int column, int span, const QString& label,
                         Qt::Orientation orientation, std::initializer_list<TChoice> choices) {
  // The group is parented to the owner, so it is deleted with it. Being exclusive keeps at most
  // one button checked.
  auto* group = new QButtonGroup(owner);
  group->setExclusive(true);
  auto* block = new QVBoxLayout;
  block->setSpacing(2);
  if (!label.isEmpty()) block->addWidget(new QLabel(label, owner));
  // The static_cast gives both arms of the conditional a common type.
  auto* buttons = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
  buttons->setSpacing(orientation == Qt::Vertical ? 0 : 8);
  // Stacked buttons are indented 10 pixels under their label, and side-by-side ones sit flush with
  // it.
  buttons->setContentsMargins(orientation == Qt::Vertical ? 10 : 0, 0, 0, 0);
  for (const TChoice& c : choices) {
    auto* button = new QRadioButton(c.caption, owner);
    button->setObjectName(QString::fromLatin1(c.name));
    // The id is the codec value, so checkedId returns that value directly.
    group->addButton(button, c.value);
    buttons->addWidget(button);
  }
  // The trailing stretch keeps side-by-side buttons packed to the left instead of spread over the
  // width.
  if (orientation == Qt::Horizontal) buttons->addStretch();
  block->addLayout(buttons);
  grid->addLayout(block, row, column, 1, span);
  return group;
}

// A grid with smaller margins and vertical spacing than the default, so that all groups fit in the
// fixed height.
QGridLayout* TightGrid(QGroupBox* box) {
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(8, 4, 8, 4);
  grid->setVerticalSpacing(4);
  return grid;
}

QLineEdit* NumberEdit(QWidget* owner, const char* name) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QString::fromLatin1(name));
  // Capped at 70 pixels so the short number edits leave room for their captions.
  edit->setMaximumWidth(70);
  return edit;
}

QCheckBox* CheckBox(QWidget* owner, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, owner);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// A label over a slider between its two end captions, at `row` and `row + 1`.
QSlider* Slider(QWidget* owner, QGridLayout* grid, int row, const char* name, const QString& label, int low, int high,
                const QString& lowCaption, const QString& highCaption) {
  // The slider line goes one row below the label, so the next free row is row + 2. The AVIF speed
  // slider uses row 2 for that reason.
  grid->addWidget(new QLabel(label, owner), row, 0);
  auto* line = new QHBoxLayout;
  auto* slider = new QSlider(Qt::Horizontal, owner);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(low, high);
  slider->setSingleStep(1);
  line->addWidget(new QLabel(lowCaption, owner));
  line->addWidget(slider, 1);
  line->addWidget(new QLabel(highCaption, owner));
  grid->addLayout(line, row + 1, 0);
  return slider;
}

// Checks the button whose id equals value.
void Check(QButtonGroup* group, int value) {
  if (QAbstractButton* b = group->button(value)) {
    b->setChecked(true);
  } else {
    // A value no button stands for: show none checked, and storing keeps the first.
    group->setExclusive(false);
    for (QAbstractButton* other : group->buttons()) other->setChecked(false);
    group->setExclusive(true);
  }
}

// checkedId is -1 when no button is checked. In that case the id of the first button in buttons()
// is returned instead.
int Checked(QButtonGroup* group) {
  const int id = group->checkedId();
  return id != -1 ? id : group->id(group->buttons().first());
}

}  // namespace

TfrmFileSaveOptions::TfrmFileSaveOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFileSaveOptions");
  setWindowTitle(texts::kSaveOptionsTitle);
  // Fixed size, so the window cannot be enlarged to show controls that do not fit.
  setFixedSize(kClientWidth, kClientHeight);
  auto* layout = new QVBoxLayout(this);

  auto* pxmBox = new QGroupBox(texts::kGroupPxm, this);
  // Binary has id 1 and ASCII id 0, which is why LoadFrom maps the bool to 1 or 0 and Inputs
  // compares with 1.
  pxm_ = AddChoices(pxmBox, TightGrid(pxmBox), 0, 0, 1, {}, Qt::Horizontal,
                    {{"PXMBinaryRB", texts::kWriteBinary, 1}, {"PXMASCIIRB", texts::kWriteAscii, 0}});
  layout->addWidget(pxmBox);

  auto* tiffBox = new QGroupBox(texts::kGroupTiff, this);
  auto* tiffGrid = TightGrid(tiffBox);
  // The ids are TIFF Compression tag codes: 1 none, 32773 PackBits, 5 LZW, 8 Deflate.
  compression_ = AddChoices(tiffBox, tiffGrid, 0, 0, 2, texts::kWriteCompression, Qt::Horizontal,
                            {{"TIFFCompNoneRB", texts::kCompNone, 1},
                             {"TIFFCompPackBitsRB", texts::kCompPackBits, 32773},
                             {"TIFFCompLZWRB", texts::kCompLZW, 5},
                             {"TIFFCompDeflateRB", texts::kCompDeflate, 8}});
  // The color model and grayscale groups share row 1, in columns 0 and 1.
  colorModel_ = AddChoices(tiffBox, tiffGrid, 1, 0, 1, texts::kWriteTrueColorAs, Qt::Horizontal,
                           {{"TIFFRGBRB", texts::kRGB, 0}, {"TIFFCMYKRB", texts::kCMYK, 1}});
  grayscale_ = AddChoices(tiffBox, tiffGrid, 1, 1, 1, texts::kGrayscale, Qt::Horizontal,
                          {{"TIFFBlackIsZeroRB", texts::kBlackIsZero, 0},
                           {"TIFFWhiteIsZeroRB", texts::kWhiteIsZero, 1}});
  byteOrder_ = AddChoices(tiffBox, tiffGrid, 2, 0, 1, texts::kByteOrder, Qt::Horizontal,
                          {{"TIFFByteOrderIRB", texts::kByteOrderI, 0},
                           {"TIFFByteOrderMRB", texts::kByteOrderM, 1}});
  resUnit_ = AddChoices(tiffBox, tiffGrid, 3, 0, 2, texts::kResolution, Qt::Horizontal,
                        {{"TIFFResNoneRB", texts::kResNone, 0},
                         {"TIFFResInchRB", texts::kResInch, 1},
                         {"TIFFResCentimeterRB", texts::kResCentimeter, 2}});
  // Builds a "caption numerator / denominator" line. The caption's minimum width of 50 lines up
  // the edits of the Horiz and Vert rows.
  auto addRatio = [&](const QString& label, QLineEdit* n, QLineEdit* d) {
    auto* line = new QHBoxLayout;
    auto* caption = new QLabel(label, tiffBox);
    caption->setMinimumWidth(50);
    line->addWidget(caption);
    line->addWidget(n);
    line->addWidget(new QLabel(texts::kSlash, tiffBox));
    line->addWidget(d);
    line->addStretch();
    return line;
  };
  horizN_ = NumberEdit(tiffBox, "TIFFResHorizNEdit");
  horizD_ = NumberEdit(tiffBox, "TIFFResHorizDEdit");
  vertN_ = NumberEdit(tiffBox, "TIFFResVertNEdit");
  vertD_ = NumberEdit(tiffBox, "TIFFResVertDEdit");
  // Rows 4 and 5 follow the four choice rows and span both columns.
  tiffGrid->addLayout(addRatio(texts::kHoriz, horizN_, horizD_), 4, 0, 1, 2);
  tiffGrid->addLayout(addRatio(texts::kVert, vertN_, vertD_), 5, 0, 1, 2);
  layout->addWidget(tiffBox);

  auto* jpegBox = new QGroupBox(texts::kGroupJpeg, this);
  auto* jpegGrid = TightGrid(jpegBox);
  auto* qualityBlock = new QVBoxLayout;
  qualityBlock->setSpacing(2);
  qualityBlock->addWidget(new QLabel(texts::kImageQuality, jpegBox));
  auto* qualityLine = new QHBoxLayout;
  quality_ = new QSlider(Qt::Horizontal, jpegBox);
  quality_->setObjectName("tbImageQuality");
  // The JPEG quality runs from 1 to 100, unlike the WebP and AVIF sliders, which start at 0.
  quality_->setRange(1, 100);
  quality_->setSingleStep(1);
  // Only a starting value. LoadFrom, called at the end of the constructor, overwrites it from the
  // settings.
  quality_->setValue(kEditorJpegQuality);
  qualityLine->addWidget(new QLabel(texts::kLowest, jpegBox));
  qualityLine->addWidget(quality_, 1);
  qualityLine->addWidget(new QLabel(texts::kHighest, jpegBox));
  qualityBlock->addLayout(qualityLine);
  jpegGrid->addLayout(qualityBlock, 0, 0, 1, 2);
  // The button order (IntFast, IntPrecise, Float) differs from the id order, so Checked's fallback
  // for these groups gives id 1.
  jpegRead_ = AddChoices(jpegBox, jpegGrid, 1, 0, 1, texts::kRead, Qt::Vertical,
                         {{"JPEGRIntFastRB", texts::kIntFast, 1},
                          {"JPEGRIntPreciseRB", texts::kIntPrecise, 0},
                          {"JPEGRFloatRB", texts::kFloat, 2}});
  jpegWrite_ = AddChoices(jpegBox, jpegGrid, 1, 1, 1, texts::kWrite, Qt::Vertical,
                          {{"JPEGWIntFastRB", texts::kIntFast, 1},
                           {"JPEGWIntPreciseRB", texts::kIntPrecise, 0},
                           {"JPEGWFloatRB", texts::kFloat, 2}});
  progressive_ = CheckBox(jpegBox, "JPEGWProgressiveCB", texts::kProgressive);
  // Row 2, column 1 places the progressive box under the Write group.
  jpegGrid->addWidget(progressive_, 2, 1);
  layout->addWidget(jpegBox);

  // WebP and AVIF side by side: a quality slider each, lossless for WebP, the encoder's
  // speed for AVIF.
  auto* modernLine = new QHBoxLayout;
  auto* webpBox = new QGroupBox(texts::kGroupWebP, this);
  auto* webpGrid = TightGrid(webpBox);
  webpQuality_ = Slider(webpBox, webpGrid, 0, "tbWebPQuality", texts::kImageQuality, 0, 100, texts::kLowest,
                        texts::kHighest);
  webpLossless_ = CheckBox(webpBox, "WebPLosslessCB", texts::kLossless);
  webpGrid->addWidget(webpLossless_, 2, 0);
  modernLine->addWidget(webpBox);
  auto* avifBox = new QGroupBox(texts::kGroupAvif, this);
  auto* avifGrid = TightGrid(avifBox);
  avifQuality_ = Slider(avifBox, avifGrid, 0, "tbAVIFQuality", texts::kImageQuality, 0, 100, texts::kLowest,
                        texts::kHighest);
  avifSpeed_ =
      Slider(avifBox, avifGrid, 2, "tbAVIFSpeed", texts::kEncoderSpeed, 0, 10, texts::kSlowest, texts::kFastest);
  modernLine->addWidget(avifBox);
  layout->addLayout(modernLine);

  auto* generalBox = new QGroupBox(texts::kGroupGeneral, this);
  auto* generalGrid = TightGrid(generalBox);
  auto* gammaLine = new QHBoxLayout;
  gammaLine->addWidget(new QLabel(texts::kScreenGamma, generalBox));
  screenGamma_ = NumberEdit(generalBox, "ScreenGammaEdit");
  gammaLine->addWidget(screenGamma_);
  gammaLine->addStretch();
  generalGrid->addLayout(gammaLine, 0, 0, 1, 2);
  gammaOnRead_ = CheckBox(generalBox, "GammaCorrectionOnReadCB", texts::kGammaCorrectionOnRead);
  writeGamma_ = CheckBox(generalBox, "WriteGammaCB", texts::kWriteGamma);
  generalGrid->addWidget(gammaOnRead_, 1, 0);
  generalGrid->addWidget(writeGamma_, 1, 1);
  layout->addWidget(generalBox);

  // The buttons are added one by one rather than as standard buttons, so they get their own
  // captions and object names.
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(texts::kOK, QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // StoreOptions runs only on accept, after the dialog has closed. Cancel emits rejected, so the
  // settings are not touched.
  connect(this, &QDialog::accepted, this, &TfrmFileSaveOptions::StoreOptions);
  // Fills the controls at construction, so they are set even when the dialog is shown without
  // Execute.
  LoadFrom(CodecSettings());
}

// Choices map through Check, so a value that no button stands for leaves the group unchecked.
// Bools become ids 1 or 0, and text goes into the edits verbatim. Slider values outside a slider's
// range are clamped by QSlider.
void TfrmFileSaveOptions::LoadFrom(const TCodecSettings& settings) {
  const TSaveOptionsInputs in = SaveOptionsInputsFrom(settings);
  Check(jpegWrite_, in.JPEGWriteDCTMethod);
  quality_->setValue(in.JPEGQuality);
  progressive_->setChecked(in.JPEGProgressive);
  Check(jpegRead_, in.JPEGReadDCTMethod);
  Check(pxm_, in.PXMWriteBinary ? 1 : 0);
  Check(compression_, in.TIFFWriteCompression);
  Check(byteOrder_, in.TIFFWriteByteOrder);
  Check(colorModel_, in.TIFFWriteCMYK ? 1 : 0);
  Check(grayscale_, in.TIFFWriteWhiteIsZero ? 1 : 0);
  Check(resUnit_, in.TIFFResolutionUnit);
  horizN_->setText(in.HorizNumerator);
  horizD_->setText(in.HorizDenominator);
  vertN_->setText(in.VertNumerator);
  vertD_->setText(in.VertDenominator);
  writeGamma_->setChecked(in.PNGWriteGamma);
  screenGamma_->setText(in.ScreenGamma);
  gammaOnRead_->setChecked(in.GammaCorrectionOnRead);
  webpQuality_->setValue(in.WEBPQuality);
  webpLossless_->setChecked(in.WEBPLossless);
  avifQuality_->setValue(in.AVIFQuality);
  avifSpeed_->setValue(in.AVIFSpeed);
}

// Reverses LoadFrom. Edits are returned as typed, because parsing and its errors belong to
// StoreSaveOptions.
TSaveOptionsInputs TfrmFileSaveOptions::Inputs() const {
  TSaveOptionsInputs in;
  in.JPEGWriteDCTMethod = Checked(jpegWrite_);
  in.JPEGQuality = quality_->value();
  in.JPEGProgressive = progressive_->isChecked();
  in.JPEGReadDCTMethod = Checked(jpegRead_);
  in.PXMWriteBinary = Checked(pxm_) == 1;
  in.TIFFWriteCompression = Checked(compression_);
  in.TIFFWriteByteOrder = Checked(byteOrder_);
  in.TIFFWriteCMYK = Checked(colorModel_) == 1;
  in.TIFFWriteWhiteIsZero = Checked(grayscale_) == 1;
  in.TIFFResolutionUnit = Checked(resUnit_);
  in.HorizNumerator = horizN_->text();
  in.HorizDenominator = horizD_->text();
  in.VertNumerator = vertN_->text();
  in.VertDenominator = vertD_->text();
  in.PNGWriteGamma = writeGamma_->isChecked();
  in.ScreenGamma = screenGamma_->text();
  in.GammaCorrectionOnRead = gammaOnRead_->isChecked();
  in.WEBPQuality = webpQuality_->value();
  in.WEBPLossless = webpLossless_->isChecked();
  in.AVIFQuality = avifQuality_->value();
  in.AVIFSpeed = avifSpeed_->value();
  return in;
}

bool TfrmFileSaveOptions::Execute() {
  // Reloads here because the settings may have changed since construction, as
  // ResetJpegQualityForEditor does.
  LoadFrom(CodecSettings());
  // screen() can be null. In that case the dialog keeps its position.
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  return exec() == QDialog::Accepted;
}

void TfrmFileSaveOptions::StoreOptions() {
  // Starts from the current settings, so any option StoreSaveOptions does not reach keeps its old
  // value.
  const TStoreResult result = StoreSaveOptions(Inputs(), CodecSettings());
  // Written back even on an error, so the options stored before the failing number stay in effect.
  SetCodecSettings(result.settings);
  // Parented to the parent widget, since the dialog itself has already closed by now.
  if (!result.error.isEmpty()) platform::ShowError(result.error, parentWidget());
}

void SaveOptions1Click(QWidget* owner) {
  // A stack dialog, destroyed on return. Execute's result is unused because storing already
  // happens in StoreOptions.
  TfrmFileSaveOptions dialog(owner);
  dialog.Execute();
}

}  // namespace lumora::editor
