#pragma once
// TfrmScan, "Scan": the scanner's own dialog. Shows the source, the settings the device
// offers (source, mode, depth, resolution, scan area) and a preview scan; every change is
// set on the device at once. "Scan" accepts, "Cancel" rejects.
#include <QDialog>
#include <QPixmap>

#include <functional>
#include <string>

#include "platform/scanner/scan_frames.h"

class QFormLayout;
class QLabel;

namespace lumora::editor {

class TfrmScan : public QDialog {
  Q_OBJECT
 public:
  // `scan` runs one scan into a picture (on a worker, with progress and Stop).
  using TScan = std::function<TAcquireResult(TScanDevice& device, TPixelGraphic& picture)>;
  TfrmScan(QWidget* parent, TScanDevice& device, const QString& sourceName, TScan scan);

  // Runs the preview scan and shows it; for the Preview button and tests.
  void Preview();
  // The preview shown, a null pixmap before one was made.
  QPixmap PreviewPicture() const;

 private:
  void AddOption(const TScanOption& option);
  void SetOption(const std::string& name, const QString& value);

  TScanDevice& device_;
  TScan scan_;
  QFormLayout* form_ = nullptr;
  QLabel* preview_ = nullptr;
  bool hasPreviewOption_ = false;
  std::string previewResolution_;  // without a preview setting: the lowest resolution offered
};

// The settings shown, by the device's option names, in this order.
inline constexpr const char* kScanSettings[] = {"source", "mode", "depth", "resolution",
                                                "tl-x",   "tl-y", "br-x",  "br-y"};

}  // namespace lumora::editor
