/*
 * Shows a scanner's options beside a preview area. The constructor turns the device options named
 * in kScanSettings into a checkbox, combo box or spin box, in that list's order. Each widget
 * change goes straight to the device through SetOption, so the device holds the current choices.
 * Preview switches the device to its preview mode or to a low resolution, runs the scan_ callback,
 * restores the device and shows the scaled picture. Scan only accepts the dialog.
 */
#include "editor/scan_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "imaging/core/pixel_graphic.h"
#include "imaging/widgets/pg_draw.h"

namespace lumora::editor {

namespace {

// Converts a device string, read as UTF-8 by fromStdString.
QString Text(const std::string& text) { return QString::fromStdString(text); }

constexpr QSize kPreviewSize(220, 300);

}  // namespace

TfrmScan::TfrmScan(QWidget* parent, TScanDevice& device, const QString& sourceName, TScan scan)
    : QDialog(parent), device_(device), scan_(std::move(scan)) {
  setWindowTitle(QStringLiteral("Scan"));
  setObjectName(QStringLiteral("frmScan"));
  auto* settings = new QVBoxLayout;
  form_ = new QFormLayout;
  auto* source = new QLabel(sourceName);
  source->setObjectName(QStringLiteral("lblSource"));
  form_->addRow(QStringLiteral("Source:"), source);
  // The options are read once here, so the widgets show the device's values at construction.
  const std::vector<TScanOption> options = device_.Options();
  // Looping over kScanSettings first gives the form rows in that list's order. Device options it
  // does not name get no widget.
  for (const char* name : kScanSettings)
    for (const TScanOption& option : options)
      if (option.Name == name) AddOption(option);
  for (const TScanOption& o : options) {
    if (o.Name == "preview" && o.Kind == TScanOption::TKind::Bool) hasPreviewOption_ = true;
    if (o.Name == "resolution" && !o.Choices.empty()) previewResolution_ = o.Choices.front();
    // A range overrides choices, because it is tested later in the loop. The minimum is raised to
    // at least 30: Min 25 gives "30", and Min 75 gives "75".
    if (o.Name == "resolution" && o.HasRange) previewResolution_ = QString::number(std::max(o.Min, 30.0)).toStdString();
  }
  settings->addLayout(form_);
  settings->addStretch();

  preview_ = new QLabel;
  preview_->setObjectName(QStringLiteral("imgPreview"));
  preview_->setFixedSize(kPreviewSize);
  preview_->setFrameShape(QFrame::Panel);
  preview_->setFrameShadow(QFrame::Sunken);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setBackgroundRole(QPalette::Base);
  preview_->setAutoFillBackground(true);

  auto* buttons = new QDialogButtonBox;
  QPushButton* previewButton = buttons->addButton(QStringLiteral("Preview"), QDialogButtonBox::ActionRole);
  previewButton->setObjectName(QStringLiteral("btnPreview"));
  QPushButton* scanButton = buttons->addButton(QStringLiteral("Scan"), QDialogButtonBox::AcceptRole);
  scanButton->setObjectName(QStringLiteral("btnScan"));
  scanButton->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(previewButton, &QPushButton::clicked, this, &TfrmScan::Preview);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* columns = new QHBoxLayout;
  columns->addLayout(settings, 1);
  columns->addWidget(preview_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addWidget(buttons);
}

void TfrmScan::AddOption(const TScanOption& option) {
  const std::string name = option.Name;
  // The title falls back to the name, and a unit is appended: title "Resolution" with unit "dpi"
  // gives "Resolution (dpi):".
  QString label = Text(option.Title.empty() ? option.Name : option.Title);
  if (!option.Unit.empty()) label += QStringLiteral(" (%1)").arg(Text(option.Unit));
  label += QLatin1Char(':');
  QWidget* field = nullptr;
  if (option.Kind == TScanOption::TKind::Bool) {
    auto* box = new QCheckBox;
    // Boolean options are the strings "yes" and "no". The initial state is set before the connect,
    // so building the widget sends nothing to the device. The combo box and spin box follow the
    // same order.
    box->setChecked(option.Value == "yes");
    connect(box, &QCheckBox::toggled, this,
            [this, name](bool on) { SetOption(name, on ? QStringLiteral("yes") : QStringLiteral("no")); });
    field = box;
  } else if (!option.Choices.empty()) {
    auto* box = new QComboBox;
    for (const std::string& choice : option.Choices) box->addItem(Text(choice));
    box->setCurrentText(Text(option.Value));
    connect(box, &QComboBox::currentTextChanged, this, [this, name](const QString& value) { SetOption(name, value); });
    field = box;
  } else if (option.HasRange) {
    auto* box = new QDoubleSpinBox;
    const bool whole = option.Kind == TScanOption::TKind::Integer;
    // Integer options show no decimals and are sent rounded with lround: 299.6 becomes "300".
    // Other options are sent with one decimal, such as "12.5".
    box->setDecimals(whole ? 0 : 1);
    box->setRange(option.Min, option.Max);
    // A step of 0 or less falls back to 1.
    box->setSingleStep(option.Step > 0 ? option.Step : 1);
    // Text that does not parse gives 0, which the spin box then clamps into its range.
    box->setValue(QString::fromStdString(option.Value).toDouble());
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, name, whole](double value) {
      SetOption(name, whole ? QString::number(std::lround(value)) : QString::number(value, 'f', 1));
    });
    field = box;
  } else {
    return;  // free text or numbers without bounds: the device's own value stays
  }
  // Named "opt-" plus the option name, such as "opt-resolution".
  field->setObjectName(QStringLiteral("opt-%1").arg(Text(name)));
  form_->addRow(label, field);
}

void TfrmScan::SetOption(const std::string& name, const QString& value) {
  device_.SetOption(name, value.toStdString());
}

// A quick scan of the whole area: in the device's preview mode, or else at its lowest
// resolution; the resolution chosen comes back afterwards.
void TfrmScan::Preview() {
  // Filled only on the resolution path. When it stays empty, there is nothing to restore
  // afterwards.
  std::string resolution;
  if (hasPreviewOption_) {
    device_.SetOption("preview", "yes");
  } else if (!previewResolution_.empty()) {
    // Read from the device rather than the widgets, so the value set last through SetOption is the
    // one restored.
    for (const TScanOption& o : device_.Options())
      if (o.Name == "resolution") resolution = o.Value;
    device_.SetOption("resolution", previewResolution_);
  }
  TPixelGraphic picture;
  // Without a scan_ callback the result is Unsupported, and the preview stays as it was.
  const TAcquireResult result = scan_ ? scan_(device_, picture) : TAcquireResult{TScanStatus::Unsupported, {}};
  // The device is restored before the result is checked, so a failed scan still leaves the user's
  // settings in place.
  if (hasPreviewOption_) device_.SetOption("preview", "no");
  if (!resolution.empty()) device_.SetOption("resolution", resolution);
  // A failed scan or an empty picture keeps the previous preview.
  if (!result.Ok() || picture.GetEmpty()) return;
  const QImage image = ToQImage(picture);
  preview_->setPixmap(
      QPixmap::fromImage(image.scaled(kPreviewSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// A null pixmap until a preview has been shown.
QPixmap TfrmScan::PreviewPicture() const { return preview_->pixmap(); }

}  // namespace lumora::editor
