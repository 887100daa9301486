#pragma once
// The TWAIN protocol's numbers and records as the client layer uses them. The source
// manager is any object answering Entry; on Linux it is our own, built on SANE. Records
// hold C++ values where TWAIN passes global memory handles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumora::twain {

// Data groups, data types and messages.
inline constexpr std::uint32_t DG_CONTROL = 0x0001;
inline constexpr std::uint32_t DG_IMAGE = 0x0002;

inline constexpr std::uint16_t DAT_CAPABILITY = 0x0001;
inline constexpr std::uint16_t DAT_EVENT = 0x0002;
inline constexpr std::uint16_t DAT_IDENTITY = 0x0003;
inline constexpr std::uint16_t DAT_PARENT = 0x0004;
inline constexpr std::uint16_t DAT_PENDINGXFERS = 0x0005;
inline constexpr std::uint16_t DAT_STATUS = 0x0008;
inline constexpr std::uint16_t DAT_USERINTERFACE = 0x0009;
inline constexpr std::uint16_t DAT_IMAGENATIVEXFER = 0x0104;

inline constexpr std::uint16_t MSG_NULL = 0x0000;
inline constexpr std::uint16_t MSG_GET = 0x0001;
inline constexpr std::uint16_t MSG_SET = 0x0006;
inline constexpr std::uint16_t MSG_RESET = 0x0007;
inline constexpr std::uint16_t MSG_XFERREADY = 0x0101;
inline constexpr std::uint16_t MSG_CLOSEDSREQ = 0x0102;
inline constexpr std::uint16_t MSG_OPENDSM = 0x0301;
inline constexpr std::uint16_t MSG_CLOSEDSM = 0x0302;
inline constexpr std::uint16_t MSG_OPENDS = 0x0401;
inline constexpr std::uint16_t MSG_CLOSEDS = 0x0402;
inline constexpr std::uint16_t MSG_USERSELECT = 0x0403;
inline constexpr std::uint16_t MSG_DISABLEDS = 0x0501;
inline constexpr std::uint16_t MSG_ENABLEDS = 0x0502;
inline constexpr std::uint16_t MSG_PROCESSEVENT = 0x0601;
inline constexpr std::uint16_t MSG_ENDXFER = 0x0701;

// Return codes.
inline constexpr std::uint16_t TWRC_SUCCESS = 0;
inline constexpr std::uint16_t TWRC_FAILURE = 1;
inline constexpr std::uint16_t TWRC_CHECKSTATUS = 2;
inline constexpr std::uint16_t TWRC_CANCEL = 3;
inline constexpr std::uint16_t TWRC_DSEVENT = 4;
inline constexpr std::uint16_t TWRC_NOTDSEVENT = 5;
inline constexpr std::uint16_t TWRC_XFERDONE = 6;
inline constexpr std::uint16_t TWRC_ENDOFLIST = 7;

// Condition codes the layer itself produces.
inline constexpr std::uint16_t TWCC_SUCCESS = 0;
inline constexpr std::uint16_t TWCC_BUMMER = 1;
inline constexpr std::uint16_t TWCC_BADVALUE = 10;
inline constexpr std::uint16_t TWCC_SEQERROR = 11;

// Capability containers, item types and the pixel-type capability.
inline constexpr std::uint16_t TWON_ARRAY = 3;
inline constexpr std::uint16_t TWON_ENUMERATION = 4;
inline constexpr std::uint16_t TWON_ONEVALUE = 5;
inline constexpr std::uint16_t TWON_RANGE = 6;
inline constexpr std::uint16_t TWTY_INT16 = 1;
inline constexpr std::uint16_t TWTY_UINT16 = 4;
inline constexpr std::uint16_t ICAP_PIXELTYPE = 0x0101;

struct TW_VERSION {
  std::uint16_t MajorNum = 0, MinorNum = 0, Language = 0, Country = 0;
  std::string Info;  // at most 33 characters
};

struct TW_IDENTITY {
  std::uint32_t Id = 0;
  TW_VERSION Version;
  std::uint16_t ProtocolMajor = 0, ProtocolMinor = 0;
  std::uint32_t SupportedGroups = 0;
  std::string Manufacturer, ProductFamily, ProductName;  // at most 33 characters each
};

struct TW_USERINTERFACE {
  bool ShowUI = true;
  bool ModalUI = false;
  void* hParent = nullptr;
};

struct TW_PENDINGXFERS {
  std::uint16_t Count = 0;
  std::uint32_t Reserved = 0;
};

struct TW_EVENT {
  void* pEvent = nullptr;
  std::uint16_t TWMessage = MSG_NULL;
};

struct TW_STATUS {
  std::uint16_t ConditionCode = 0;
  std::uint16_t Reserved = 0;
};

// A capability's container. ConType of the TW_CAPABILITY says how to read it: an array or
// enumeration uses ItemType and Items, a one-value the first item. Lockable false stands for
// a handle that cannot be locked.
struct TTwainContainer {
  std::uint16_t ItemType = TWTY_UINT16;
  std::vector<std::uint32_t> Items;
  std::uint32_t CurrentIndex = 0, DefaultIndex = 0;
  bool Lockable = true;
};

struct TW_CAPABILITY {
  std::uint16_t Cap = 0;
  std::uint16_t ConType = 0;
  std::shared_ptr<TTwainContainer> hContainer;
};

// A packed device-independent bitmap: the 40-byte header, the colour table and the rows,
// bottom-up. The native transfer writes one into a TDibHandle its data points at.
using TDibHandle = std::shared_ptr<std::vector<std::uint8_t>>;

// The source manager's single entry point. `destination` is null for the manager itself.
class TSourceManager {
 public:
  virtual ~TSourceManager() = default;
  virtual std::uint16_t Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, std::uint32_t group,
                              std::uint16_t dataType, std::uint16_t message, void* data) = 0;
};

}  // namespace lumora::twain
