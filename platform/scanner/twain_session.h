#pragma once
// The TWAIN client layer: one session at a time through the seven protocol states, the
// application and source identities, the first-error record and the layer's boxes. Every
// operation loads and opens the source manager itself and tears the session down before
// it returns. The host supplies windows, the message pump and the boxes, so the layer
// runs the same against the SANE manager and against a scripted manager in tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/scanner/twain_protocol.h"

namespace lumora::twain {

// What the layer needs of the windowing system. A window is an opaque pointer.
class TTwainHost {
 public:
  virtual ~TTwainHost() = default;
  virtual void ShowBox(const std::string& text) = 0;  // caption "TWAIN Error", warning icon
  virtual bool IsWindow(void* window) = 0;
  virtual void* CreateProxyWindow() = 0;  // titled "Acquire Proxy"; null when it cannot be made
  virtual void DestroyWindow(void* window) = 0;
  virtual void EnableWindow(void* window, bool enable) = 0;
  // The next message for any window; false at the quit message.
  virtual bool GetMessage(void*& message) = 0;
  virtual void DispatchMessage(void* message) = 0;
};

// Loads the source manager's library and resolves its entry; null when either fails.
using TManagerLoader = std::function<std::shared_ptr<TSourceManager>()>;

struct TTwainErrorRecord {
  int Kind = 0;  // 0 none, 2..13 as in TwainKindText
  std::uint16_t ReturnCode = 0;
  std::uint16_t ConditionCode = 0;
};

class TTwainSession {
 public:
  TTwainSession(TTwainHost& host, TManagerLoader loader);
  ~TTwainSession();

  // True when a source manager can be loaded; asked once per session object.
  bool TWAIN_ProbeSourceManager();
  void TWAIN_RegisterIdentity(std::uint16_t majorNum, std::uint16_t minorNum, std::uint16_t language,
                              std::uint16_t country, const std::string& version, const std::string& manufacturer,
                              const std::string& productFamily, const std::string& productName);
  // The manager's source list; its choice becomes the default source.
  bool TWAIN_SelectImageSource(void* window);
  // One image from the default source, or null. Bit n of pixelTypes accepts TWAIN pixel
  // type n; 0 accepts any type and negotiates nothing.
  TDibHandle TWAIN_AcquireImageHandle(void* window, std::uint32_t pixelTypes);

  int State() const { return state_; }
  const TTwainErrorRecord& Error() const { return error_; }
  const TW_IDENTITY& AppIdentity() const { return appId_; }

 private:
  std::uint16_t ManagerCall(std::uint32_t group, std::uint16_t dataType, std::uint16_t message, void* data);
  std::uint16_t SourceCall(std::uint32_t group, std::uint16_t dataType, std::uint16_t message, void* data);
  bool Load();
  bool OpenManager(void* window);
  bool OpenDefaultSource();
  bool NegotiatePixelTypes(std::uint32_t pixelTypes);
  bool EnableSource(void* window);
  bool DisableSource();
  bool CloseSource();
  bool CloseManager();
  bool Unload();
  void TearDown();
  void RunEventLoop();
  bool OfferMessage(void* message);
  void Transfer();
  void EndTransfer();
  void RecordError(int kind);
  std::uint16_t CurrentConditionCode();
  void ErrorBox(const std::string& message);

  TTwainHost& host_;
  TManagerLoader loader_;
  std::shared_ptr<TSourceManager> manager_;
  int state_ = 1;
  int availability_ = 0;  // 0 not asked, 1 present, -1 absent
  TW_IDENTITY appId_;
  TW_IDENTITY sourceId_;
  void* window_ = nullptr;
  TW_USERINTERFACE ui_;
  TW_PENDINGXFERS pending_;
  std::uint16_t lastRc_ = TWRC_SUCCESS;
  TTwainErrorRecord error_;
  TDibHandle image_;
};

// Keeps the pixel types of `items` that are in `set` (bit n for type n), rewritten in
// ascending order; answers how many were kept.
std::size_t FilterPixelTypes(std::vector<std::uint32_t>& items, std::uint32_t set);

}  // namespace lumora::twain
