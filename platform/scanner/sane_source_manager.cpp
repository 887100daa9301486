/*
 * Emulates a TWAIN data source manager on top of a TScanner, answering Entry calls in the order a
 * TWAIN client makes them. MSG_OPENDSM builds the scanner through the factory and MSG_OPENDS opens
 * one device. MSG_ENABLEDS runs the source dialog to its end and queues the outcome in event_,
 * which the client collects by polling DAT_EVENT; a native transfer then scans one picture and
 * hands it back as a packed DIB. Failures store their condition code in conditionCode_, which
 * DAT_STATUS reports once and then clears.
 */
#include "platform/scanner/sane_source_manager.h"

#include <utility>
#include <vector>

#include "imaging/core/pixel_graphic.h"
#include "platform/scanner/dib_file.h"
#include "platform/scanner/sane_scanner.h"

namespace lumora {

using namespace twain;

namespace {

constexpr std::uint16_t TWCC_NODS = 3;
constexpr std::uint16_t TWCC_OPERATIONERROR = 5;
constexpr std::uint16_t TWCC_BADCAP = 6;
constexpr std::uint16_t TWCC_BADPROTOCOL = 9;

}  // namespace

TScanSourceManager::TScanSourceManager(TScannerFactory makeScanner, TScanManagerHooks hooks)
    : makeScanner_(std::move(makeScanner)), hooks_(std::move(hooks)) {}

TScanSourceManager::~TScanSourceManager() = default;

std::uint16_t TScanSourceManager::Fail(std::uint16_t conditionCode) {
  conditionCode_ = conditionCode;
  return TWRC_FAILURE;
}

std::uint16_t TScanSourceManager::Identity(std::uint16_t message, TW_IDENTITY& identity) {
  if (!scanner_) return Fail(TWCC_SEQERROR);
  if (message == MSG_USERSELECT) {
    std::string chosen;
    // A missing hook and a refused dialog both end as a cancel; the chosen name is cut to at most
    // 33 characters.
    if (!hooks_.ChooseSource || !hooks_.ChooseSource(*scanner_, chosen)) return TWRC_CANCEL;
    identity.ProductName = chosen.substr(0, 33);
    return TWRC_SUCCESS;
  }
  if (message == MSG_OPENDS) {
    if (device_) return Fail(TWCC_SEQERROR);
    // The default-source hook wins; without it, or when it returns an empty name, the first listed
    // device is opened.
    std::string name = hooks_.DefaultSource ? hooks_.DefaultSource() : std::string();
    if (name.empty()) {
      std::vector<TScanDeviceInfo> devices;
      if (scanner_->ListDevices(devices) != TScanStatus::Good || devices.empty()) return Fail(TWCC_NODS);
      name = devices.front().Name;
    }
    TScanStatus status = TScanStatus::Good;
    device_ = scanner_->Open(name, status);
    // Invalid from Open is reported as no data source, and any other failure as an operation
    // error.
    if (!device_) return Fail(status == TScanStatus::Invalid ? TWCC_NODS : TWCC_OPERATIONERROR);
    deviceName_ = name;
    identity.Id = 1;
    identity.ProductName = name.substr(0, 33);
    return TWRC_SUCCESS;
  }
  if (message == MSG_CLOSEDS) {
    device_.reset();
    event_ = MSG_NULL;
    return TWRC_SUCCESS;
  }
  return Fail(TWCC_BADPROTOCOL);
}

std::uint16_t TScanSourceManager::NativeTransfer(TDibHandle& handle) {
  if (!device_ || !hooks_.Scan) return Fail(TWCC_SEQERROR);
  TPixelGraphic picture;
  const TAcquireResult result = hooks_.Scan(*device_, picture);
  // Set before the result is checked, so the client's next DAT_EVENT poll gets the close request
  // whether the scan succeeded, failed or was cancelled.
  event_ = MSG_CLOSEDSREQ;  // the dialog has gone: with no picture the session ends here
  if (result.Status == TScanStatus::Cancelled) return TWRC_CANCEL;
  if (!result.Ok()) return Fail(TWCC_OPERATIONERROR);
  handle = PackDib(picture);
  return handle ? TWRC_XFERDONE : Fail(TWCC_OPERATIONERROR);
}

std::uint16_t TScanSourceManager::Entry(TW_IDENTITY*, TW_IDENTITY* destination, std::uint32_t group,
                                        std::uint16_t dataType, std::uint16_t message, void* data) {
  // Every call needs a data pointer, even one such as MSG_CLOSEDSM that does not read it.
  if (!data) return Fail(TWCC_BADVALUE);
  if (group == DG_IMAGE) {
    if (dataType != DAT_IMAGENATIVEXFER || message != MSG_GET || !destination) return Fail(TWCC_BADPROTOCOL);
    return NativeTransfer(*static_cast<TDibHandle*>(data));
  }
  switch (dataType) {
    case DAT_PARENT:
      if (message == MSG_OPENDSM) {
        if (scanner_) return Fail(TWCC_SEQERROR);
        scanner_ = makeScanner_ ? makeScanner_() : nullptr;
        // A scanner that cannot load its library is dropped at once, so a later MSG_OPENDSM can
        // try again.
        if (!scanner_ || !scanner_->Available()) {
          scanner_.reset();
          return Fail(TWCC_BUMMER);
        }
        return TWRC_SUCCESS;
      }
      if (message == MSG_CLOSEDSM) {
        device_.reset();
        scanner_.reset();
        return TWRC_SUCCESS;
      }
      return Fail(TWCC_BADPROTOCOL);
    case DAT_IDENTITY: return Identity(message, *static_cast<TW_IDENTITY*>(data));
    case DAT_USERINTERFACE:
      if (!device_) return Fail(TWCC_SEQERROR);
      if (message == MSG_ENABLEDS) {
        // The dialog runs to its end here; its answer waits as the source's next message.
        const bool scan = hooks_.ShowSourceDialog && hooks_.ShowSourceDialog(*device_, deviceName_);
        event_ = scan ? MSG_XFERREADY : MSG_CLOSEDSREQ;
        return TWRC_SUCCESS;
      }
      if (message == MSG_DISABLEDS) {
        event_ = MSG_NULL;
        return TWRC_SUCCESS;
      }
      return Fail(TWCC_BADPROTOCOL);
    case DAT_EVENT: {
      auto& event = *static_cast<TW_EVENT*>(data);
      // The pending message is written out even when it is MSG_NULL, and a real event is delivered
      // exactly once.
      event.TWMessage = event_;
      if (event_ == MSG_NULL) return TWRC_NOTDSEVENT;
      event_ = MSG_NULL;
      return TWRC_DSEVENT;
    }
    case DAT_PENDINGXFERS:
      static_cast<TW_PENDINGXFERS*>(data)->Count = 0;  // one picture per scan
      return TWRC_SUCCESS;
    case DAT_STATUS:
      static_cast<TW_STATUS*>(data)->ConditionCode = conditionCode_;
      conditionCode_ = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    case DAT_CAPABILITY: return Fail(TWCC_BADCAP);  // the source takes whatever type the dialog set
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

TManagerLoader SaneManagerLoader(TScanManagerHooks hooks, std::string libraryName) {
  return [hooks = std::move(hooks), libraryName = std::move(libraryName)]() -> std::shared_ptr<TSourceManager> {
    // The quick presence check runs each time the loader is called; the scanner itself is made
    // only later, at MSG_OPENDSM, through the factory that captures the library name.
    if (!SaneLibraryPresent(libraryName)) return nullptr;
    return std::make_shared<TScanSourceManager>([libraryName] { return std::make_unique<TSaneScanner>(libraryName); },
                                                hooks);
  };
}

}  // namespace lumora
