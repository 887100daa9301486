/*
 * Turns the TWAIN layer's error kind, return code and condition code into words for its boxes.
 * Each goes through a fixed table indexed by the number, and Lookup gives "N (undefined)" for a
 * number past the table's end.
 */
#include "platform/scanner/twain_texts.h"

#include <array>

namespace lumora::twain {

namespace {

// An index at or past N gives the decimal number and " (undefined)", so return code 9 reads "9
// (undefined)".
template <std::size_t N>
std::string Lookup(const std::array<const char*, N>& table, unsigned index) {
  return index < N ? table[index] : std::to_string(index) + " (undefined)";
}

}  // namespace

std::string TwainKindText(int kind) {
  static constexpr std::array<const char*, 14> kKinds = {
      "[no details available]",
      "",
      "DAT_CAPABILITY/MSG_GET failed",
      "DAT_CAPABILITY/MSG_SET failed",
      "Source Manager operation failed",
      "DataSource operation failed",
      "",
      "TWAIN session not in State 4 (Source Open)",
      "MSG_GET returned a NULL container handle",
      "MSG_GET returned an invalid container handle",
      "Returned container is not valid type",
      "Returned container has invalid ItemType",
      "Returned container is empty",
      "App and source found NO values in common",
  };
  // The sign is checked before the unsigned cast. Otherwise -1 would become 4294967295 and read
  // "4294967295 (undefined)" instead of "-1 (undefined)".
  return kind < 0 ? std::to_string(kind) + " (undefined)" : Lookup(kKinds, unsigned(kind));
}

std::string TwainReturnCodeText(std::uint16_t code) {
  static constexpr std::array<const char*, 8> kCodes = {
      "TWRC_SUCCESS",  "TWRC_FAILURE",   "TWRC_CHECKSTATUS ('tried hard')",
      "TWRC_CANCEL",   "TWRC_DSEVENT",   "TWRC_NOTDSEVENT",
      "TWRC_XFERDONE", "TWRC_ENDOFLIST",
  };
  // Codes 0 to 7 have names; 8 and above fall through to Lookup's number text.
  return Lookup(kCodes, code);
}

std::string TwainConditionCodeText(std::uint16_t code) {
  // Codes 7 and 8 sit in the table as ready-made "(undefined)" texts so that code 9 onward keeps
  // its index; 13 and above go through Lookup.
  static constexpr std::array<const char*, 13> kCodes = {
      "TWCC_SUCCESS",
      "TWCC_BUMMER (Failure due to unknown causes)",
      "TWCC_LOWMEMORY",
      "TWCC_NODS (No Data Source)",
      "TWCC_MAXCONNECTIONS (DS is connected to max possible apps)",
      "TWCC_OPERATIONERROR (DS or DSM reported error, app shouldn't)",
      "TWCC_BADCAP (Unknown capability)",
      "7 (undefined)",
      "8 (undefined)",
      "TWCC_BADPROTOCOL (Unrecognized triplet)",
      "TWCC_BADVALUE (Data parameter out of range)",
      "TWCC_SEQERROR (Triplet out of sequence)",
      "TWCC_BADDEST (Unknown dest. App/Src in DSM_Entry)",
  };
  return Lookup(kCodes, code);
}

}  // namespace lumora::twain
