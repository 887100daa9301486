/*
 * Lets tests drive a TWAIN session without a driver or a window system. Entry logs each call,
 * takes its return code from Answers (success when the pair is absent), then fills the call's data
 * by data type: the condition code for a status query, the next queued message for an event, Image
 * for a finished native transfer, PendingAfterEnd for ENDXFER, and Capability for a successful
 * get. The host records message boxes and window-enable calls, counts proxy windows, and ends its
 * message loop after Messages messages.
 */
#pragma once
// A scripted TWAIN source manager and host: every triplet is logged by name, answers come
// from a table keyed by data type and message, and the source's events are queued.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/scanner/twain_session.h"

namespace lumora::test {

class TFakeSourceManager : public twain::TSourceManager {
 public:
  // Answers by (data type, message); SUCCESS when not listed.
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> Answers;
  std::uint16_t ConditionCode = 0;    // what DAT_STATUS reports
  std::deque<std::uint16_t> Events;   // TWMessages handed out by MSG_PROCESSEVENT
  std::uint16_t PendingAfterEnd = 0;  // Count left by MSG_ENDXFER
  // Forty zero bytes, handed out only when NATIVEXFER is answered TWRC_XFERDONE; the default
  // SUCCESS leaves the caller's handle as it was.
  twain::TDibHandle Image = std::make_shared<std::vector<std::uint8_t>>(40, 0);
  twain::TW_CAPABILITY Capability;      // what MSG_GET on a capability returns
  std::vector<std::uint32_t> SetItems;  // the items MSG_SET received
  std::vector<std::string> Log;

  std::uint16_t Entry(twain::TW_IDENTITY*, twain::TW_IDENTITY* destination, std::uint32_t, std::uint16_t dat,
                      std::uint16_t msg, void* data) override {
    using namespace twain;
    // A call without a destination goes to the manager itself and is logged with @dsm, e.g.
    // OPENDSM@dsm.
    Log.push_back(Name(dat, msg) + (destination ? "" : "@dsm"));
    auto answer = Answers.find({dat, msg});
    const std::uint16_t rc = answer == Answers.end() ? TWRC_SUCCESS : answer->second;
    if (dat == DAT_STATUS && rc == TWRC_SUCCESS) static_cast<TW_STATUS*>(data)->ConditionCode = ConditionCode;
    if (dat == DAT_EVENT) {
      auto* event = static_cast<TW_EVENT*>(data);
      // An empty queue answers TWRC_NOTDSEVENT whatever Answers says, and leaves TWMessage
      // untouched.
      if (Events.empty()) return TWRC_NOTDSEVENT;
      event->TWMessage = Events.front();
      Events.pop_front();
      // A listed answer replaces TWRC_DSEVENT even though a message was taken from the queue.
      return answer == Answers.end() ? TWRC_DSEVENT : rc;
    }
    if (dat == DAT_IMAGENATIVEXFER && rc == TWRC_XFERDONE) *static_cast<TDibHandle*>(data) = Image;
    // Set on every ENDXFER, whatever the answer.
    if (dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER) static_cast<TW_PENDINGXFERS*>(data)->Count = PendingAfterEnd;
    if (dat == DAT_CAPABILITY && msg == MSG_GET && rc == TWRC_SUCCESS) {
      auto* cap = static_cast<TW_CAPABILITY*>(data);
      cap->ConType = Capability.ConType;
      cap->hContainer = Capability.hContainer;
    }
    // Copied on every SET, whatever the answer; the caller's container is dereferenced, so it must
    // exist.
    if (dat == DAT_CAPABILITY && msg == MSG_SET) SetItems = static_cast<TW_CAPABILITY*>(data)->hContainer->Items;
    return rc;
  }

  // Pairs not in the table log as "?".
  static std::string Name(std::uint16_t dat, std::uint16_t msg) {
    using namespace twain;
    static const std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> kNames = {
        {{DAT_PARENT, MSG_OPENDSM}, "OPENDSM"},
        {{DAT_PARENT, MSG_CLOSEDSM}, "CLOSEDSM"},
        {{DAT_IDENTITY, MSG_USERSELECT}, "USERSELECT"},
        {{DAT_IDENTITY, MSG_OPENDS}, "OPENDS"},
        {{DAT_IDENTITY, MSG_CLOSEDS}, "CLOSEDS"},
        {{DAT_USERINTERFACE, MSG_ENABLEDS}, "ENABLEDS"},
        {{DAT_USERINTERFACE, MSG_DISABLEDS}, "DISABLEDS"},
        {{DAT_EVENT, MSG_PROCESSEVENT}, "PROCESSEVENT"},
        {{DAT_IMAGENATIVEXFER, MSG_GET}, "NATIVEXFER"},
        {{DAT_PENDINGXFERS, MSG_ENDXFER}, "ENDXFER"},
        {{DAT_PENDINGXFERS, MSG_RESET}, "RESET"},
        {{DAT_CAPABILITY, MSG_GET}, "CAP_GET"},
        {{DAT_CAPABILITY, MSG_SET}, "CAP_SET"},
        {{DAT_STATUS, MSG_GET}, "STATUS"},
    };
    auto name = kNames.find({dat, msg});
    return name == kNames.end() ? "?" : name->second;
  }
};

class TFakeTwainHost : public twain::TTwainHost {
 public:
  std::vector<std::string> Boxes;
  int Window = 0;  // the address of this stands for the caller's window
  int Proxy = 0;
  bool ProxyFails = false;
  int ProxiesMade = 0, ProxiesDestroyed = 0;
  int Messages = 100;  // messages before the quit message
  std::vector<bool> EnableCalls;

  void* WindowHandle() { return &Window; }
  void ShowBox(const std::string& text) override { Boxes.push_back(text); }
  // The proxy counts as a window only while ProxyFails is false, so a test can make it seem gone
  // after CreateProxyWindow, which always hands it out.
  bool IsWindow(void* window) override { return window == &Window || (window == &Proxy && !ProxyFails); }
  void* CreateProxyWindow() override {
    ++ProxiesMade;
    return &Proxy;
  }
  // Only the proxy is counted; the bool adds one or zero.
  void DestroyWindow(void* window) override { ProxiesDestroyed += window == &Proxy; }
  void EnableWindow(void*, bool enable) override { EnableCalls.push_back(enable); }
  bool GetMessage(void*& message) override {
    message = nullptr;
    // True for the first Messages calls, then false: Messages = 2 gives true, true, false.
    return Messages-- > 0;
  }
  void DispatchMessage(void*) override {}
};

}  // namespace lumora::test
