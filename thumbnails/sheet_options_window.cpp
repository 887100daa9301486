/*
 * Builds the "ThumbLumo Options" tool window of four tabs and turns its widgets into the engine's
 * TSheetOptions and the sheet's TSheetTexts on request. Colour buttons keep their colour in a
 * dynamic property and show it as their background, so the colour read back is the one last
 * chosen. The cell size is a free text field checked against the engine's range when it loses
 * focus and again by CheckedCellSize before generating; SheetOptions itself does no checking, so
 * callers check first.
 */
#include "thumbnails/sheet_options_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "imaging/widgets/pg_file_dialogs.h"
#include "platform/color_dialog.h"
#include "platform/message_box.h"
#include "thumbnails/thumbnails_texts.h"

namespace lumora::thumbnails {
namespace {

// The property name shared by ShowColor, which writes it, and ButtonColor, which reads it.
constexpr char kColorProperty[] = "sheetColor";

QSpinBox* SpinBox(QWidget* parent, const char* name, const char* param, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The range comes from kSheetParams by name, so the boxes keep the engine's limits, e.g. hspace
  // gets 5 to 100 in steps of 5; a parameter with no step gets step 1. A name that is not found
  // leaves QSpinBox's own 0 to 99.
  for (const TFilterParam& p : thumbs::kSheetParams)
    if (p.name == param) {
      box->setRange(int(p.min), int(p.max));
      box->setSingleStep(std::max(1, p.step));
    }
  // Set after the range, so the value is clamped into it.
  box->setValue(value);
  return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, bool on) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(on);
  return box;
}

void ShowColor(QPushButton* button, QColor colour) {
  button->setProperty(kColorProperty, colour);
  // The style sheet only shows the colour; the property is what gets read back.
  button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(colour.name()));
}

}  // namespace

// Gives an invalid QColor for a button without the property; every button made by ColorButton has
// it.
QColor ButtonColor(const QPushButton* button) { return button->property(kColorProperty).value<QColor>(); }

TfrmThumbLumoOptions::TfrmThumbLumoOptions(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("frmThumbLumoOptions"));
  setWindowTitle(texts::kOptionsCaption);
  auto* tabs = new QTabWidget(this);
  tabs->addTab(BasicTab(), QStringLiteral("Basic"));
  tabs->addTab(BackgroundTab(), QStringLiteral("Background"));
  tabs->addTab(BorderTab(), QStringLiteral("Border FX"));
  tabs->addTab(TitleFooterTab(), QStringLiteral("Title/Footer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
}

QPushButton* TfrmThumbLumoOptions::ColorButton(const char* name, const QString& caption, QColor colour) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(QString::fromLatin1(name));
  ShowColor(button, colour);
  connect(button, &QPushButton::clicked, this, [this, button] {
    // A cancelled colour dialog gives no value, and the button keeps its colour.
    if (auto chosen = platform::AskColor(ButtonColor(button), this)) ShowColor(button, *chosen);
  });
  return button;
}

QWidget* TfrmThumbLumoOptions::BasicTab() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  edSize = new QLineEdit(texts::kDefaultSize, page);
  edSize->setObjectName(QStringLiteral("edSize"));
  edSize->setToolTip(QStringLiteral("ThumbLumo Size (pixels)"));
  // The validator allows only digits, the empty text included; the range is checked when the field
  // loses focus.
  edSize->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edSize));
  edSize->installEventFilter(this);
  form->addRow(QStringLiteral("Size"), edSize);
  // The starting values 6, 20 and 30 equal the defaults in kSheetParams.
  seCols = SpinBox(page, "seCols", "cols", 6);
  seCols->setToolTip(QStringLiteral("Number of Columns"));
  form->addRow(QStringLiteral("Cols"), seCols);
  seHSpace = SpinBox(page, "seHSpace", "hspace", 20);
  form->addRow(QStringLiteral("H Spc"), seHSpace);
  seVSpace = SpinBox(page, "seVSpace", "vspace", 30);
  form->addRow(QStringLiteral("V Spc"), seVSpace);
  btnBackground = ColorButton("btnBackground", QStringLiteral("Background Color"), Qt::white);
  form->addRow(btnBackground);
  btnTextColor = ColorButton("btnTextColor", QStringLiteral("Text Color"), Qt::black);
  btnTextColor->setToolTip(QStringLiteral("Font Color"));
  form->addRow(btnTextColor);
  cbFilenames = Check(page, "cbFilenames", QStringLiteral("Include Filenames"), true);
  form->addRow(cbFilenames);
  cbSharpen = Check(page, "cbSharpen", QStringLiteral("Auto Sharpen"), true);
  form->addRow(cbSharpen);
  auto* sharpenRow = new QHBoxLayout;
  tbSharpen = new QSlider(Qt::Horizontal, page);
  tbSharpen->setObjectName(QStringLiteral("tbSharpen"));
  // The same 50 to 100 range as the sharpen parameter.
  tbSharpen->setRange(50, 100);
  tbSharpen->setValue(50);
  sharpenRow->addWidget(new QLabel(QStringLiteral("Min"), page));
  sharpenRow->addWidget(tbSharpen);
  sharpenRow->addWidget(new QLabel(QStringLiteral("Max"), page));
  form->addRow(QStringLiteral("Sharpening Factor"), sharpenRow);
  // The slider is enabled only while auto sharpening is checked; both start enabled.
  connect(cbSharpen, &QCheckBox::toggled, tbSharpen, &QSlider::setEnabled);
  return page;
}

QWidget* TfrmThumbLumoOptions::BackgroundTab() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  cbUseImage = Check(page, "cbUseImage", QStringLiteral("Use Image for Background"), false);
  form->addRow(cbUseImage);
  auto* row = new QHBoxLayout;
  edImage = new QLineEdit(texts::kNoneSelected, page);
  edImage->setObjectName(QStringLiteral("edImage"));
  auto* browse = new QToolButton(page);
  browse->setObjectName(QStringLiteral("btnImage"));
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, &TfrmThumbLumoOptions::ChooseBackgroundImage);
  row->addWidget(edImage);
  row->addWidget(browse);
  form->addRow(QStringLiteral("Image File for Background"), row);
  return page;
}

QWidget* TfrmThumbLumoOptions::BorderTab() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  cbBorder = Check(page, "cbBorder", QStringLiteral("Add Border"), true);
  btnBorderColor = ColorButton("btnBorderColor", QStringLiteral("Border Color"), Qt::red);
  form->addRow(cbBorder, btnBorderColor);
  cbShadow = Check(page, "cbShadow", QStringLiteral("Add Shadow"), true);
  form->addRow(cbShadow);
  cbBevel = Check(page, "cbBevel", QStringLiteral("3D Bevel"), false);
  form->addRow(cbBevel);
  return page;
}

QWidget* TfrmThumbLumoOptions::TitleFooterTab() {
  auto* page = new QWidget(this);
  auto* form = new QFormLayout(page);
  // Builds one text block with object names made from the prefix: "Title" gives cbTitle, edTitle,
  // cbTitleFont, seTitleSize and btnTitleColor.
  auto line = [&](const char* prefix, const QString& caption, const QString& text, int size, QColor colour,
                  QCheckBox*& include, QLineEdit*& edit, QFontComboBox*& face, QSpinBox*& points,
                  QPushButton*& colourButton) {
    const QString name = QString::fromLatin1(prefix);
    include = Check(page, qPrintable("cb" + name), caption, false);
    form->addRow(include);
    edit = new QLineEdit(text, page);
    edit->setObjectName("ed" + name);
    form->addRow(edit);
    face = new QFontComboBox(page);
    face->setObjectName("cb" + name + "Font");
    form->addRow(face);
    points = new QSpinBox(page);
    points->setObjectName("se" + name + "Size");
    // Font sizes from 6 to 72 points.
    points->setRange(6, 72);
    points->setValue(size);
    form->addRow(QStringLiteral("Font Size"), points);
    colourButton = ColorButton(qPrintable("btn" + name + "Color"), caption + QStringLiteral(" Color"), colour);
    form->addRow(colourButton);
  };
  line("Title", QStringLiteral("Include Title"), texts::kDefaultTitle, 24, Qt::red, cbTitle, edTitle, cbTitleFont,
       seTitleSize, btnTitleColor);
  line("Footer", QStringLiteral("Include Footer"), texts::kDefaultFooter, 8, QColor(128, 0, 0), cbFooter, edFooter,
       cbFooterFont, seFooterSize, btnFooterColor);
  return page;
}

void TfrmThumbLumoOptions::ChooseBackgroundImage() {
  TPGOpenDialog dialog(this);
  const QString backgrounds = QCoreApplication::applicationDirPath() + QStringLiteral("/Backgrounds");
  // A Backgrounds folder next to the program is the starting folder only if it exists.
  if (QDir(backgrounds).exists()) dialog.setDirectory(backgrounds);
  // Cancelling or picking nothing leaves the field as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  edImage->setText(dialog.selectedFiles().front());
}

bool TfrmThumbLumoOptions::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the size field checks it (a validator alone lets 0 or 5000 through).
  if (watched == edSize && event->type() == QEvent::FocusOut)
    QTimer::singleShot(0, this, [this] { CheckedCellSize(); });
  // The event is passed on, not consumed.
  return QWidget::eventFilter(watched, event);
}

int TfrmThumbLumoOptions::CheckedCellSize() {
  bool ok = false;
  // toInt fails on empty text; "20" parses but lies below 30, so it brings the error, the default
  // size back in the field and -1.
  const int size = edSize->text().toInt(&ok);
  if (ok && thumbs::SheetValueAllowed("size", size)) return size;
  platform::ShowError(texts::kInvalidSize, this);
  edSize->setText(texts::kDefaultSize);
  edSize->setFocus();
  return -1;
}

thumbs::TSheetOptions TfrmThumbLumoOptions::SheetOptions() const {
  auto colour = [](const QPushButton* button) {
    const QColor c = ButtonColor(button);
    // Packs the colour as 0x00BBGGRR with red in the low byte: red (255, 0, 0) gives 0x000000FF
    // and white gives 0x00FFFFFF.
    return TColor(c.red() | c.green() << 8 | c.blue() << 16);
  };
  thumbs::TSheetOptions o;
  // toInt gives 0 for text it cannot read, so CheckedCellSize must pass first.
  o.CellSize = edSize->text().toInt();
  o.Columns = seCols->value();
  o.HorizontalGap = seHSpace->value();
  o.VerticalGap = seVSpace->value();
  o.Background = colour(btnBackground);
  o.AutoSharpen = cbSharpen->isChecked();
  o.SharpenFactor = tbSharpen->value();
  o.AddBorder = cbBorder->isChecked();
  o.BorderColor = colour(btnBorderColor);
  o.AddShadow = cbShadow->isChecked();
  o.Bevel3D = cbBevel->isChecked();
  return o;
}

TSheetTexts TfrmThumbLumoOptions::Texts() const {
  TSheetTexts t;
  t.IncludeFilenames = cbFilenames->isChecked();
  t.NameColor = ButtonColor(btnTextColor);
  // The braces follow the order include, text, font family, size, colour.
  t.Title = {cbTitle->isChecked(), edTitle->text(), cbTitleFont->currentFont().family(), seTitleSize->value(),
             ButtonColor(btnTitleColor)};
  t.Footer = {cbFooter->isChecked(), edFooter->text(), cbFooterFont->currentFont().family(), seFooterSize->value(),
              ButtonColor(btnFooterColor)};
  return t;
}

bool TfrmThumbLumoOptions::UseBackgroundImage() const { return cbUseImage->isChecked(); }
// Returned as typed; with no image chosen it is still the starting text of the field.
QString TfrmThumbLumoOptions::BackgroundImage() const { return edImage->text(); }

}  // namespace lumora::thumbnails
