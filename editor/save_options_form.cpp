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

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 560;

struct TChoice {
  const char* name;
  const QString& caption;
  int value;
};

// A row of radio buttons in one exclusive group; each button's id is its codec value.
QButtonGroup* AddChoices(QWidget* owner, QGridLayout* grid, int row, const QString& label,
                         std::initializer_list<TChoice> choices) {
  auto* group = new QButtonGroup(owner);
  group->setExclusive(true);
  if (!label.isEmpty()) grid->addWidget(new QLabel(label, owner), row, 0);
  int column = 1;
  for (const TChoice& c : choices) {
    auto* button = new QRadioButton(c.caption, owner);
    button->setObjectName(QString::fromLatin1(c.name));
    group->addButton(button, c.value);
    grid->addWidget(button, row, column++);
  }
  return group;
}

QLineEdit* NumberEdit(QWidget* owner, const char* name) {
  auto* edit = new QLineEdit(owner);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(70);
  return edit;
}

QCheckBox* CheckBox(QWidget* owner, const char* name, const QString& caption) {
  auto* box = new QCheckBox(caption, owner);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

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

int Checked(QButtonGroup* group) {
  const int id = group->checkedId();
  return id != -1 ? id : group->id(group->buttons().first());
}

}  // namespace

TfrmFileSaveOptions::TfrmFileSaveOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFileSaveOptions");
  setWindowTitle(texts::kSaveOptionsTitle);
  setFixedSize(kClientWidth, kClientHeight);
  auto* layout = new QVBoxLayout(this);

  auto* pxmBox = new QGroupBox(texts::kGroupPxm, this);
  auto* pxmGrid = new QGridLayout(pxmBox);
  pxm_ = AddChoices(pxmBox, pxmGrid, 0, {},
                    {{"PXMBinaryRB", texts::kWriteBinary, 1}, {"PXMASCIIRB", texts::kWriteAscii, 0}});
  layout->addWidget(pxmBox);

  auto* tiffBox = new QGroupBox(texts::kGroupTiff, this);
  auto* tiffGrid = new QGridLayout(tiffBox);
  compression_ = AddChoices(tiffBox, tiffGrid, 0, texts::kWriteCompression,
                            {{"TIFFCompNoneRB", texts::kCompNone, 1},
                             {"TIFFCompPackBitsRB", texts::kCompPackBits, 32773}});
  colorModel_ = AddChoices(tiffBox, tiffGrid, 1, texts::kWriteTrueColorAs,
                           {{"TIFFRGBRB", texts::kRGB, 0}, {"TIFFCMYKRB", texts::kCMYK, 1}});
  grayscale_ = AddChoices(tiffBox, tiffGrid, 2, texts::kGrayscale,
                          {{"TIFFBlackIsZeroRB", texts::kBlackIsZero, 0},
                           {"TIFFWhiteIsZeroRB", texts::kWhiteIsZero, 1}});
  byteOrder_ = AddChoices(tiffBox, tiffGrid, 3, texts::kByteOrder,
                          {{"TIFFByteOrderIRB", texts::kByteOrderI, 0},
                           {"TIFFByteOrderMRB", texts::kByteOrderM, 1}});
  resUnit_ = AddChoices(tiffBox, tiffGrid, 4, texts::kResolution,
                        {{"TIFFResNoneRB", texts::kResNone, 0},
                         {"TIFFResInchRB", texts::kResInch, 1},
                         {"TIFFResCentimeterRB", texts::kResCentimeter, 2}});
  auto addRatio = [&](int row, const QString& label, QLineEdit* n, QLineEdit* d) {
    tiffGrid->addWidget(new QLabel(label, tiffBox), row, 0);
    auto* line = new QHBoxLayout;
    line->addWidget(n);
    line->addWidget(new QLabel(texts::kSlash, tiffBox));
    line->addWidget(d);
    line->addStretch();
    tiffGrid->addLayout(line, row, 1, 1, 3);
  };
  horizN_ = NumberEdit(tiffBox, "TIFFResHorizNEdit");
  horizD_ = NumberEdit(tiffBox, "TIFFResHorizDEdit");
  vertN_ = NumberEdit(tiffBox, "TIFFResVertNEdit");
  vertD_ = NumberEdit(tiffBox, "TIFFResVertDEdit");
  addRatio(5, texts::kHoriz, horizN_, horizD_);
  addRatio(6, texts::kVert, vertN_, vertD_);
  layout->addWidget(tiffBox);

  auto* jpegBox = new QGroupBox(texts::kGroupJpeg, this);
  auto* jpegGrid = new QGridLayout(jpegBox);
  jpegGrid->addWidget(new QLabel(texts::kImageQuality, jpegBox), 0, 0);
  auto* qualityLine = new QHBoxLayout;
  quality_ = new QSlider(Qt::Horizontal, jpegBox);
  quality_->setObjectName("tbImageQuality");
  quality_->setRange(1, 100);
  quality_->setSingleStep(1);
  quality_->setValue(kEditorJpegQuality);
  qualityLine->addWidget(new QLabel(texts::kLowest, jpegBox));
  qualityLine->addWidget(quality_, 1);
  qualityLine->addWidget(new QLabel(texts::kHighest, jpegBox));
  jpegGrid->addLayout(qualityLine, 0, 1, 1, 3);
  jpegRead_ = AddChoices(jpegBox, jpegGrid, 1, texts::kRead,
                         {{"JPEGRIntFastRB", texts::kIntFast, 1},
                          {"JPEGRIntPreciseRB", texts::kIntPrecise, 0},
                          {"JPEGRFloatRB", texts::kFloat, 2}});
  jpegWrite_ = AddChoices(jpegBox, jpegGrid, 2, texts::kWrite,
                          {{"JPEGWIntFastRB", texts::kIntFast, 1},
                           {"JPEGWIntPreciseRB", texts::kIntPrecise, 0},
                           {"JPEGWFloatRB", texts::kFloat, 2}});
  progressive_ = CheckBox(jpegBox, "JPEGWProgressiveCB", texts::kProgressive);
  jpegGrid->addWidget(progressive_, 3, 1, 1, 3);
  layout->addWidget(jpegBox);

  auto* generalBox = new QGroupBox(texts::kGroupGeneral, this);
  auto* generalGrid = new QGridLayout(generalBox);
  generalGrid->addWidget(new QLabel(texts::kScreenGamma, generalBox), 0, 0);
  screenGamma_ = NumberEdit(generalBox, "ScreenGammaEdit");
  generalGrid->addWidget(screenGamma_, 0, 1);
  gammaOnRead_ = CheckBox(generalBox, "GammaCorrectionOnReadCB", texts::kGammaCorrectionOnRead);
  writeGamma_ = CheckBox(generalBox, "WriteGammaCB", texts::kWriteGamma);
  generalGrid->addWidget(gammaOnRead_, 1, 0, 1, 2);
  generalGrid->addWidget(writeGamma_, 2, 0, 1, 2);
  layout->addWidget(generalBox);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(texts::kOK, QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(this, &QDialog::accepted, this, &TfrmFileSaveOptions::StoreOptions);
  LoadFrom(CodecSettings());
}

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
}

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
  return in;
}

bool TfrmFileSaveOptions::Execute() {
  LoadFrom(CodecSettings());
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  return exec() == QDialog::Accepted;
}

void TfrmFileSaveOptions::StoreOptions() {
  const TStoreResult result = StoreSaveOptions(Inputs(), CodecSettings());
  SetCodecSettings(result.settings);
  if (!result.error.isEmpty()) platform::ShowError(result.error, parentWidget());
}

void SaveOptions1Click(QWidget* owner) {
  TfrmFileSaveOptions dialog(owner);
  dialog.Execute();
}

}  // namespace lumora::editor
