/*
 * Drives one TWAIN acquisition through protocol states 1 to 7, kept in state_: manager loaded (2),
 * manager open (3), source open (4), source enabled (5), transfer ready (6) and transfer done (7).
 * Each step moves state_ only when the manager or source answers with success. The public TWAIN_
 * operations chain these steps, show a box through the host at the first step that fails, and
 * finish with TearDown back to state 1. Every call goes through ManagerCall or SourceCall, which
 * store the return code in lastRc_ for RecordError. The image reaches image_ inside the host's
 * message loop, through OfferMessage and Transfer.
 */
#include "platform/scanner/twain_session.h"

#include <utility>

#include "platform/scanner/twain_texts.h"

namespace lumora::twain {

namespace {

// Texts of an identity hold at most 33 characters.
std::string Fit(const std::string& text) { return text.substr(0, 33); }

}  // namespace

TTwainSession::TTwainSession(TTwainHost& host, TManagerLoader loader) : host_(host), loader_(std::move(loader)) {}

TTwainSession::~TTwainSession() = default;

std::uint16_t TTwainSession::ManagerCall(std::uint32_t group, std::uint16_t dataType, std::uint16_t message,
                                         void* data) {
  // Set first, so without a manager the result reads as TWRC_FAILURE for both the caller and
  // RecordError.
  lastRc_ = TWRC_FAILURE;
  if (manager_) lastRc_ = manager_->Entry(&appId_, nullptr, group, dataType, message, data);
  return lastRc_;
}

std::uint16_t TTwainSession::SourceCall(std::uint32_t group, std::uint16_t dataType, std::uint16_t message,
                                        void* data) {
  lastRc_ = TWRC_FAILURE;
  if (manager_) lastRc_ = manager_->Entry(&appId_, &sourceId_, group, dataType, message, data);
  return lastRc_;
}

// ---- Session steps: each answers whether the state it aims at was reached ----

bool TTwainSession::Load() {
  // Does nothing once loaded, so repeated calls keep the same manager.
  if (state_ >= 2) return true;
  manager_ = loader_ ? loader_() : nullptr;
  if (!manager_) return false;
  availability_ = 1;
  state_ = 2;
  return true;
}

bool TTwainSession::OpenManager(void* window) {
  window_ = window;
  if (!Load()) return false;
  // Also returns true when the manager is already open from an earlier step.
  if (state_ == 2 && ManagerCall(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_) == TWRC_SUCCESS) state_ = 3;
  return state_ >= 3;
}

bool TTwainSession::OpenDefaultSource() {
  if (state_ != 3) return false;
  // An Id of 0 and an empty product name together ask for the default source.
  sourceId_.Id = 0;
  sourceId_.ProductName.clear();  // asks for the manager's default source
  if (ManagerCall(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceId_) == TWRC_SUCCESS) {
    state_ = 4;
    return true;
  }
  // At state 3 the condition code comes from the manager, because no source is open.
  RecordError(4);
  return false;
}

bool TTwainSession::EnableSource(void* window) {
  if (state_ != 4) return false;
  ui_.ShowUI = true;
  ui_.ModalUI = false;
  ui_.hParent = window;
  // A source that "tried hard" (TWRC_CHECKSTATUS) is enabled all the same.
  if (SourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui_) == TWRC_FAILURE) {
    RecordError(5);
    return false;
  }
  state_ = 5;
  return true;
}

bool TTwainSession::DisableSource() {
  // Also returns true when the source was never enabled.
  if (state_ == 5 && SourceCall(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui_) == TWRC_SUCCESS) state_ = 4;
  return state_ <= 4;
}

bool TTwainSession::CloseSource() {
  // Reset so a session already at or below state 3 does not report a stale failure code.
  lastRc_ = TWRC_SUCCESS;
  if (state_ == 5) DisableSource();
  if (state_ == 4 && ManagerCall(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceId_) == TWRC_SUCCESS) state_ = 3;
  return state_ <= 3;
}

bool TTwainSession::CloseManager() {
  lastRc_ = TWRC_SUCCESS;
  // The manager is closed only after the source is closed.
  if (CloseSource() && state_ == 3 && ManagerCall(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_) == TWRC_SUCCESS)
    state_ = 2;
  return state_ <= 2;
}

bool TTwainSession::Unload() {
  if (state_ == 2) {
    manager_.reset();
    state_ = 1;
  }
  return state_ == 1;
}

// Disable, close source, close manager, unload. A source that refuses to end its transfer
// or a manager that refuses a closing call would leave the layer stuck above state 1, where
// no later operation could start: after the closing calls the session is dropped all the same.
void TTwainSession::TearDown() {
  // EndTransfer can leave state 6 or 7 when the source refuses; forcing state 5 lets the disabling
  // and closing calls still run.
  if (state_ >= 6) EndTransfer();
  if (state_ >= 6) state_ = 5;
  DisableSource();
  CloseSource();
  CloseManager();
  Unload();
  if (state_ != 1) {
    manager_.reset();
    state_ = 1;
  }
}

// ---- Errors ----

std::uint16_t TTwainSession::CurrentConditionCode() {
  // Below state 3 nothing can be asked. From state 4 the open source is asked; at state 3, the
  // manager.
  if (state_ < 3) return TWCC_SEQERROR;
  TW_STATUS status;
  const std::uint16_t rc = state_ >= 4 ? SourceCall(DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                                       : ManagerCall(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  // When the status call itself fails, the result is the generic TWCC_BUMMER.
  return rc == TWRC_SUCCESS ? status.ConditionCode : TWCC_BUMMER;
}

void TTwainSession::RecordError(int kind) {
  if (error_.Kind != 0) return;  // only the first error is kept
  error_.Kind = kind;
  // Kinds 2 to 5 follow a manager or source call, so they carry its return and condition codes.
  // The other kinds are the session's own checks, which have no such codes.
  if (kind >= 2 && kind <= 5) {
    error_.ReturnCode = lastRc_;
    error_.ConditionCode = CurrentConditionCode();
  } else {
    error_.ReturnCode = 0;
    error_.ConditionCode = 0;
  }
}

void TTwainSession::ErrorBox(const std::string& message) {
  std::string text = message + "\n" + TwainKindText(error_.Kind);
  if (error_.Kind >= 2 && error_.Kind <= 5)
    text +=
        "\nRC:   " + TwainReturnCodeText(error_.ReturnCode) + "\nCC:   " + TwainConditionCodeText(error_.ConditionCode);
  host_.ShowBox(text);
}

// ---- Pixel types ----

std::size_t FilterPixelTypes(std::vector<std::uint32_t>& items, std::uint32_t set) {
  // Rewrites items as the sorted, duplicate-free types present in both items and set, and returns
  // their count for the caller to resize to. Items {2,0,1,0} with set 0b011 become {0,1} and
  // return 2. The count never exceeds the number of items, so the writes stay in bounds.
  std::uint32_t offered = 0;
  for (std::uint32_t item : items) offered |= 1u << (item & 31);
  const std::uint32_t kept = set & offered;
  std::size_t count = 0;
  for (std::uint32_t type = 0; type < 32; ++type)
    if (kept & (1u << type)) items[count++] = type;
  return count;
}

bool TTwainSession::NegotiatePixelTypes(std::uint32_t set) {
  // Allowed only while the source is open but not yet enabled.
  if (state_ != 4) {
    RecordError(7);
    return false;
  }
  // An empty set means no restriction, so nothing is negotiated.
  if (set == 0) return true;
  TW_CAPABILITY cap;
  cap.Cap = ICAP_PIXELTYPE;
  cap.ConType = TWON_ENUMERATION;
  if (SourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS) {
    RecordError(2);
    return false;
  }
  if (!cap.hContainer) {
    RecordError(8);
    return false;
  }
  TTwainContainer& container = *cap.hContainer;
  if (!container.Lockable) {
    RecordError(9);
    return false;
  }
  int kind = 0;
  switch (cap.ConType) {
    case TWON_ARRAY:
    case TWON_ENUMERATION:
      if (container.Items.empty()) {
        kind = 12;
      } else if (container.ItemType != TWTY_UINT16 && container.ItemType != TWTY_INT16) {
        kind = 11;
      } else {
        if (cap.ConType == TWON_ENUMERATION) container.CurrentIndex = container.DefaultIndex = 0xFFFFFFFF;
        container.Items.resize(FilterPixelTypes(container.Items, set));
        if (container.Items.empty()) kind = 13;
      }
      break;
    case TWON_ONEVALUE: {
      // A one-value offer is accepted when its type is in the set, and nothing is sent back.
      const std::uint32_t item = container.Items.empty() ? 0 : container.Items.front();
      if ((set & (1u << (item & 31))) == 0) kind = 13;
      break;
    }
    // Range and other containers are rejected.
    default: kind = 10;
  }
  if (kind != 0) {
    RecordError(kind);
    return false;
  }
  if (cap.ConType != TWON_ONEVALUE && SourceCall(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap) != TWRC_SUCCESS) {
    RecordError(3);
    return false;
  }
  return true;
}

// ---- Events and the transfer ----

bool TTwainSession::OfferMessage(void* message) {
  // No source is enabled below state 5, so there is nobody to offer the message to.
  if (state_ < 5) return false;
  TW_EVENT event;
  event.pEvent = message;
  event.TWMessage = MSG_NULL;
  const bool taken = SourceCall(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT;
  // The transfer runs inside this call, so by the time OfferMessage returns the session is usually
  // back at state 5.
  if (event.TWMessage == MSG_XFERREADY) {
    state_ = 6;
    Transfer();
  } else if (event.TWMessage == MSG_CLOSEDSREQ) {
    // Disabling drops the state to 4, which ends RunEventLoop.
    DisableSource();
  }
  return taken;
}

void TTwainSession::Transfer() {
  TDibHandle handle;
  // On done the handle is kept; on cancel the state moves to 7 without an image; on anything else
  // the state stays 6 and EndTransfer's reset ends it.
  switch (SourceCall(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle)) {
    case TWRC_XFERDONE:
      image_ = std::move(handle);
      state_ = 7;
      break;
    case TWRC_CANCEL: state_ = 7; break;
    default: state_ = 6;
  }
  EndTransfer();
}

// Ends this transfer and drops any further ones: one acquisition gives one image.
void TTwainSession::EndTransfer() {
  // A nonzero count of pending transfers leaves state 6, which the reset below then clears.
  if (state_ == 7 && SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending_) == TWRC_SUCCESS)
    state_ = pending_.Count != 0 ? 6 : 5;
  if (state_ == 6 && SourceCall(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending_) == TWRC_SUCCESS) state_ = 5;
}

void TTwainSession::RunEventLoop() {
  void* message = nullptr;
  // Stops when the source is no longer enabled, an image has arrived, or the host has no more
  // messages. Messages the source does not take go to the host.
  while (state_ >= 5 && !image_ && host_.GetMessage(message))
    if (!OfferMessage(message)) host_.DispatchMessage(message);
}

// ---- Operations ----

bool TTwainSession::TWAIN_ProbeSourceManager() {
  if (manager_) return true;
  // Probed only once. availability_ is 0 while unknown, 1 when available and -1 when not, so a
  // failed load is not tried again here.
  if (availability_ == 0) {
    if (Load()) {
      availability_ = 1;
      Unload();
    } else {
      availability_ = -1;
    }
  }
  return availability_ > 0;
}

void TTwainSession::TWAIN_RegisterIdentity(std::uint16_t majorNum, std::uint16_t minorNum, std::uint16_t language,
                                           std::uint16_t country, const std::string& version,
                                           const std::string& manufacturer, const std::string& productFamily,
                                           const std::string& productName) {
  appId_.Id = 0;
  appId_.Version = {majorNum, minorNum, language, country, Fit(version)};
  // Protocol 1.6, with the control and image groups.
  appId_.ProtocolMajor = 1;
  appId_.ProtocolMinor = 6;
  appId_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  appId_.Manufacturer = Fit(manufacturer);
  appId_.ProductFamily = Fit(productFamily);
  appId_.ProductName = Fit(productName);
}

bool TTwainSession::TWAIN_SelectImageSource(void* window) {
  void* proxy = nullptr;
  // A non-null window that is not a window is refused; only a null window gets a proxy, which is
  // destroyed at the end.
  if (!host_.IsWindow(window)) {
    if (window) {
      host_.ShowBox(kSelectInvalidWindow);
      return false;
    }
    window = proxy = host_.CreateProxyWindow();
    if (!host_.IsWindow(window)) {
      host_.ShowBox(kSelectNoProxy);
      if (proxy) host_.DestroyWindow(proxy);
      return false;
    }
  }
  bool result = false;
  if (!Load()) {
    host_.ShowBox(kCannotLoadManager);
  } else {
    if (!OpenManager(window)) {
      host_.ShowBox(kCannotOpenManager);
    } else {
      TW_IDENTITY chosen;
      // Only the return code is used; the chosen identity is dropped by TearDown.
      result = ManagerCall(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) == TWRC_SUCCESS;
    }
    TearDown();
  }
  if (proxy) host_.DestroyWindow(proxy);
  return result;
}

TDibHandle TTwainSession::TWAIN_AcquireImageHandle(void* window, std::uint32_t pixelTypes) {
  // Cleared so this call shows only its own first error and never returns an earlier image.
  image_.reset();
  error_ = {};
  void* proxy = nullptr;
  // Here any invalid window, null or not, is replaced by a proxy.
  if (!host_.IsWindow(window)) window = proxy = host_.CreateProxyWindow();
  if (!host_.IsWindow(window)) {
    host_.ShowBox(kNoProxy);
  } else if (!Load()) {
    host_.ShowBox(kCannotLoadManager);
  } else if (!OpenManager(window)) {
    host_.ShowBox(kCannotOpenManager);
  } else if (!OpenDefaultSource()) {
    ErrorBox(kCannotOpenSource);
  } else if (!NegotiatePixelTypes(pixelTypes)) {
    ErrorBox(kCannotNegotiate);
  } else if (!EnableSource(window)) {
    ErrorBox(kCannotEnable);
  } else {
    // The window is disabled while the source owns the interaction, and enabled again once the
    // loop ends.
    host_.EnableWindow(window, false);
    RunEventLoop();
    host_.EnableWindow(window, true);
  }
  TearDown();
  if (proxy) host_.DestroyWindow(proxy);
  // Moving leaves image_ empty for the next call.
  return std::move(image_);
}

}  // namespace lumora::twain
