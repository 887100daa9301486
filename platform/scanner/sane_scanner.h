#pragma once
// The scanner on SANE. libsane is loaded with dlopen when a TSaneScanner is made, so the
// program runs without it; LUMORA_SANE_LIBRARY names another library file (tests use it).
#include <memory>
#include <string>

#include "platform/scanner/scan_source.h"

namespace lumora {

struct TSaneLibrary;

// True when the library loads and has sane_init; nothing is initialised, no device is
// listed, so asking is quick.
bool SaneLibraryPresent(const std::string& libraryName = {});

class TSaneScanner : public TScanner {
 public:
  // An empty name means $LUMORA_SANE_LIBRARY, else "libsane.so.1".
  explicit TSaneScanner(const std::string& libraryName = {});
  ~TSaneScanner() override;

  bool Available() const override { return library_ != nullptr; }
  std::string LoadError() const override { return loadError_; }
  TScanStatus ListDevices(std::vector<TScanDeviceInfo>& devices) override;
  std::unique_ptr<TScanDevice> Open(const std::string& name, TScanStatus& status) override;

 private:
  std::shared_ptr<TSaneLibrary> library_;
  std::string loadError_;
};

}  // namespace lumora
