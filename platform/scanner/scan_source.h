#pragma once
// The scanner seen by the rest of the program: a device that starts frames, describes
// them and hands out their bytes. The SANE back end implements it; tests script a fake.
// Nothing here needs Qt.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora {

enum class TScanStatus {
  Good,
  Unsupported,
  Cancelled,
  DeviceBusy,
  Invalid,
  EndOfFrame,
  Jammed,
  NoDocuments,
  CoverOpen,
  IOError,
  NoMemory,
  AccessDenied,
  // Not a device answer: the frame broke a rule (sizes, frame order) or the library is missing.
  BadFrame,
  NoLibrary,
};

// A user-facing sentence for a status ("" for Good).
std::string ScanStatusText(TScanStatus status);

// One-pass grey or colour, or one colour plane of a three-pass colour scan.
enum class TScanFrameFormat { Gray, RGB, Red, Green, Blue };

struct TScanParameters {
  TScanFrameFormat Format = TScanFrameFormat::Gray;
  bool LastFrame = true;
  int BytesPerLine = 0;
  int PixelsPerLine = 0;
  int Lines = -1;  // -1: unknown until the frame ends (hand-held scanners)
  int Depth = 8;   // bits per sample: 1, 8 or 16
};

// One scan session of an open device. Read returns EndOfFrame when the frame is complete;
// Cancel ends the session (also after a complete scan) and may be called any time.
class TScanSource {
 public:
  virtual ~TScanSource() = default;
  virtual TScanStatus Start() = 0;
  virtual TScanStatus GetParameters(TScanParameters& parameters) = 0;
  virtual TScanStatus Read(std::uint8_t* data, int maxLength, int& length) = 0;
  virtual void Cancel() = 0;
};

// One setting a device offers, as the scan dialog shows it.
struct TScanOption {
  enum class TKind { Text, Integer, Fixed, Bool };
  std::string Name;  // e.g. "mode", "resolution", "tl-x"
  std::string Title;
  std::string Unit;  // "dpi", "mm", "%" or ""
  TKind Kind = TKind::Text;
  std::vector<std::string> Choices;  // the allowed values, when the device lists them
  bool HasRange = false;
  double Min = 0, Max = 0, Step = 0;  // step 0: any value
  std::string Value;                  // the current value as text
};

class TScanDevice : public TScanSource {
 public:
  // The active settable single-valued options, in the device's order.
  virtual std::vector<TScanOption> Options() { return {}; }
  // Sets the named option from text ("Gray", "75", "yes"); inactive or unknown options fail.
  virtual TScanStatus SetOption(const std::string& name, const std::string& value) = 0;
};

struct TScanDeviceInfo {
  std::string Name;  // what Open takes, e.g. "test:0"
  std::string Vendor;
  std::string Model;
  std::string Type;
};

class TScanner {
 public:
  virtual ~TScanner() = default;
  // False when the scanner library could not be loaded; LoadError says why.
  virtual bool Available() const = 0;
  virtual std::string LoadError() const = 0;
  virtual TScanStatus ListDevices(std::vector<TScanDeviceInfo>& devices) = 0;
  virtual std::unique_ptr<TScanDevice> Open(const std::string& name, TScanStatus& status) = 0;
};

}  // namespace lumora
