#pragma once
// The source manager the TWAIN client layer talks to on Linux: TWAIN's triplets answered
// from a scanner (SANE, or a scripted one in tests). What TWAIN leaves to the manager's and
// the source's own windows - the source list, the source's dialog, the transfer with its
// progress - the caller supplies as hooks, so this stays free of any windowing code.
#include <functional>
#include <memory>
#include <string>

#include "platform/scanner/scan_frames.h"
#include "platform/scanner/scan_source.h"
#include "platform/scanner/twain_session.h"

namespace lumora {

struct TScanManagerHooks {
  // The source list: true with the chosen device's name, false when the user cancelled.
  std::function<bool(TScanner& scanner, std::string& chosen)> ChooseSource;
  // The default source's name; "" takes the first device listed.
  std::function<std::string()> DefaultSource;
  // The source's dialog for the device opened by that name: sets its options; true for "Scan", false for "Cancel".
  std::function<bool(TScanDevice& device, const std::string& name)> ShowSourceDialog;
  // Scans one picture (on a worker, with progress and Stop); reports its own failures.
  std::function<TAcquireResult(TScanDevice& device, TPixelGraphic& picture)> Scan;
};

class TScanSourceManager : public twain::TSourceManager {
 public:
  using TScannerFactory = std::function<std::unique_ptr<TScanner>()>;
  TScanSourceManager(TScannerFactory makeScanner, TScanManagerHooks hooks);
  ~TScanSourceManager() override;

  std::uint16_t Entry(twain::TW_IDENTITY* origin, twain::TW_IDENTITY* destination, std::uint32_t group,
                      std::uint16_t dataType, std::uint16_t message, void* data) override;

 private:
  std::uint16_t Fail(std::uint16_t conditionCode);
  std::uint16_t Identity(std::uint16_t message, twain::TW_IDENTITY& identity);
  std::uint16_t NativeTransfer(twain::TDibHandle& handle);

  TScannerFactory makeScanner_;
  TScanManagerHooks hooks_;
  std::unique_ptr<TScanner> scanner_;
  std::unique_ptr<TScanDevice> device_;
  std::string deviceName_;
  std::uint16_t event_ = twain::MSG_NULL;  // the source's next message to the application
  std::uint16_t conditionCode_ = 0;
};

// The layer's loader for a manager on libsane: null when the library cannot be loaded.
// Loading only checks the library; it is initialised when the manager is opened.
twain::TManagerLoader SaneManagerLoader(TScanManagerHooks hooks, std::string libraryName = {});

}  // namespace lumora
