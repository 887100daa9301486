/*
 * Builds a codec's message text, its prefix followed by the message-table text or a library's own
 * text, and throws it as the codec's exception class. The throw goes through the stored factory
 * and std::rethrow_exception, so Raise and RaiseText never return.
 */
#include "imaging/core/codec_error.h"

#include "imaging/core/messages.h"

namespace lumora {

std::string TCodecError::Text(int number, std::initializer_list<std::string_view> args) const {
  return std::string(prefix_) + PGMessage(number, args);
}

void TCodecError::Raise(int number, std::initializer_list<std::string_view> args) const {
  std::rethrow_exception(make_(Text(number, args)));
}

void TCodecError::RaiseText(std::string_view text) const {
  std::string full(prefix_);
  full += text;
  std::rethrow_exception(make_(full));
}

}  // namespace lumora
