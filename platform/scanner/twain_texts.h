#pragma once
// The fixed texts of the TWAIN client layer's boxes.
#include <cstdint>
#include <string>

namespace lumora::twain {

inline constexpr const char* kTwainErrorCaption = "TWAIN Error";
inline constexpr const char* kSelectInvalidWindow = "TWAIN_SelectImageSource: window handle is invalid";
inline constexpr const char* kSelectNoProxy = "TWAIN_SelectImageSource: Unable to create proxy window";
inline constexpr const char* kNoProxy = "Unable to create proxy window";
inline constexpr const char* kCannotLoadManager = "Unable to load Source Manager (TWAIN_32.DLL)";
inline constexpr const char* kCannotOpenManager = "Unable to open Source Manager (TWAIN_32.DLL)";
inline constexpr const char* kCannotOpenSource = "Unable to open default Data Source.";
inline constexpr const char* kCannotNegotiate = "Failed to negotiate Pixel Type.";
inline constexpr const char* kCannotEnable = "Failed to enable Data Source.";
inline constexpr const char* kProxyTitle = "Acquire Proxy";

// The error record's kind (0..13), a return code and a condition code in words. Codes
// without a text of their own read "N (undefined)".
std::string TwainKindText(int kind);
std::string TwainReturnCodeText(std::uint16_t code);
std::string TwainConditionCodeText(std::uint16_t code);

}  // namespace lumora::twain
