/*
 * A fixed-size modal dialog places one caption label and one value label per caption over a
 * painted red-to-black gradient, with a small preview viewer and an OK button. Present picks a
 * path and calls ShowProperties, then runs the dialog. ShowProperties writes the rule functions'
 * texts into the value labels and then loads or clears the preview. The gradient is computed once
 * in the constructor and drawn by paintEvent.
 */
#include "tools/file_prop_window.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <exception>

#include "imaging/widgets/pg_image.h"
#include "tools/tools_texts.h"

namespace lumora::tools {
namespace {

constexpr int kClientWidth = 400, kClientHeight = 290;
constexpr int kRowTop = 12, kRowHeight = 20, kCaptionLeft = 12, kValueLeft = 104, kValueWidth = 170;
constexpr int kPreviewLeft = 282, kPreviewTop = kRowTop + kRowHeight + 8;

QImage GradientBackground(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  // Each column has a single colour, so the colour is computed once per x and written down the
  // whole height.
  for (int x = 0; x < width; ++x) {
    const QRgb color = BackgroundColumnColor(x, width).rgb();
    for (int y = 0; y < height; ++y) image.setPixel(x, y, color);
  }
  return image;
}

QLabel* RowLabel(QWidget* parent, const QString& text, const QColor& color, QRect bounds) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // file names and texts from files are never markup
  // Translucent labels let the painted gradient show behind their text.
  label->setAttribute(Qt::WA_TranslucentBackground);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setGeometry(bounds);
  return label;
}

}  // namespace

TfrmFileProp::TfrmFileProp(const ui::TToolInputs& inputs) : QDialog(inputs.Owner) {
  setObjectName(QStringLiteral("frmFileProp"));
  setWindowTitle(texts::kFilePropTitle);
  setModal(true);
  setFixedSize(kClientWidth, kClientHeight);
  // The dialog's size is fixed, so this one image always matches the client area.
  background_ = GradientBackground(kClientWidth, kClientHeight);
  for (int row = 0; row < texts::kFilePropCaptions.size(); ++row) {
    // Row r starts at 12 + 20 * r, so row 2 starts at 52; captions span x 12 to 104, and values
    // span x 104 to 274.
    const int top = kRowTop + row * kRowHeight;
    captions_ << RowLabel(this, texts::kFilePropCaptions[row], Qt::yellow, QRect(kCaptionLeft, top, kValueLeft - kCaptionLeft, kRowHeight));
    values_ << RowLabel(this, QString(), Qt::white, QRect(kValueLeft, top, kValueWidth, kRowHeight));
  }
  // The path may be long: its row runs over the preview's column too.
  values_.front()->setFixedWidth(kClientWidth - kValueLeft - kCaptionLeft);
  preview_ = new TPGImage(this);
  preview_->setObjectName(QStringLiteral("PGImage1"));
  preview_->SetBorderWidth(0);
  preview_->SetStretch(sAlwaysKAR);
  preview_->SetCenter(true);
  preview_->SetColor(Qt::black);
  preview_->SetPicBoxColor(Qt::black);
  preview_->SetShowHourGlass(false);
  preview_->SetUseThread(false);
  // kPreviewTop is 12 + 20 + 8 = 40, just below the first row, which is the full-width path row.
  preview_->SetBounds(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
  // The preview stays hidden until ShowProperties decides there is one.
  preview_->hide();
  auto* ok = new QPushButton(texts::kOK, this);
  ok->setObjectName(QStringLiteral("BitBtn1"));
  ok->setDefault(true);
  // OK ends 12 pixels from the right and bottom edges: 400 - 92 + 80 = 388 and 290 - 38 + 26 =
  // 278.
  ok->setGeometry(kClientWidth - 92, kClientHeight - 38, 80, 26);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmFileProp::Present(const ui::TToolInputs& inputs) {
  const QString path = !inputs.SelectedFiles.isEmpty() ? inputs.SelectedFiles.front() : inputs.CurrentFile;
  // With no selection and no current file, the dialog is not run at all.
  if (path.isEmpty()) return;
  ShowProperties(path);
  exec();
}

void TfrmFileProp::ShowProperties(const QString& path) {
  const TFileProps props = GatherFileProps(path);
  const auto rows = FilePropRows(props, QLocale::system());
  // The loop stops at the shorter of the rows and the labels, so it never indexes past either
  // list.
  for (std::size_t i = 0; i < rows.size() && int(i) < values_.size(); ++i) values_[int(i)]->setText(rows[i].second);
  // The tooltip carries the full path, which the fixed-width label may cut off.
  values_.front()->setToolTip(props.Path);
  bool preview = ShowsPreview(props);
  if (preview) {
    try {
      preview_->LoadFromFile(QFile::encodeName(path).toStdString());
    } catch (const std::exception&) {
      preview = false;  // described but not readable: no preview rather than a message
    }
  }
  // The viewer is handed nullptr whenever there is no preview, so it is not left holding an
  // earlier file's picture.
  if (!preview) preview_->TakePixelGraphic(nullptr);
  preview_->setVisible(preview);
}

QString TfrmFileProp::ValueOf(const QString& caption) const {
  const int row = texts::kFilePropCaptions.indexOf(caption);
  // An unknown caption gives an empty string instead of indexing out of range.
  return row < 0 ? QString() : values_[row]->text();
}

void TfrmFileProp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only the background is painted here; the labels, preview and button draw on top of it.
  painter.drawImage(0, 0, background_);
}

}  // namespace lumora::tools
