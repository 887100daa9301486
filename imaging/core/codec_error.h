#pragma once
// How a codec reports a failure: its exception class and the prefix of its texts
// ("PCX: "). Every text it raises comes from the message table, so a codec holds one
// constant of this type and refuses through it.
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lumora {

class TCodecError {
 public:
  template <class E>
  static constexpr TCodecError Of(std::string_view prefix) {
    return TCodecError(prefix, &Make<E>);
  }
  // The same exception class under another prefix, for a part of a codec that names
  // itself ("TIFF (PackBits): ").
  constexpr TCodecError WithPrefix(std::string_view prefix) const { return TCodecError(prefix, make_); }

  std::string_view Prefix() const { return prefix_; }
  // The prefix and message `number` of the table with its arguments.
  std::string Text(int number, std::initializer_list<std::string_view> args = {}) const;
  // Raises the codec's exception with Text(number, args).
  [[noreturn]] void Raise(int number, std::initializer_list<std::string_view> args = {}) const;
  // Raises the codec's exception with the prefix and a text that a C library (libjpeg,
  // libpng) wrote.
  [[noreturn]] void RaiseText(std::string_view text) const;

 private:
  using TMake = std::exception_ptr (*)(const std::string& text);
  constexpr TCodecError(std::string_view prefix, TMake make) : prefix_(prefix), make_(make) {}
  template <class E>
  static std::exception_ptr Make(const std::string& text) {
    return std::make_exception_ptr(E(text));
  }

  std::string_view prefix_;
  TMake make_;
};

}  // namespace lumora
