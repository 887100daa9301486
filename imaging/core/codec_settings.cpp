/*
 * Keeps the library-wide codec settings behind a mutex and a thread-local pointer to a per-thread
 * override. CodecSettings prefers the override and otherwise copies the shared settings under the
 * lock. TThreadCodecSettings objects on one thread must end in the reverse order of their
 * creation, because each restores the pointer it found.
 */
#include "imaging/core/codec_settings.h"

#include <mutex>

namespace lumora {
namespace {
std::mutex g_mutex;
TCodecSettings g_settings;
thread_local const TCodecSettings* t_settings = nullptr;
}  // namespace

TCodecSettings CodecSettings() {
  // A thread's own settings are read without the lock, since no other thread can see them.
  if (t_settings) return *t_settings;
  std::lock_guard lock(g_mutex);
  return g_settings;
}

void SetCodecSettings(const TCodecSettings& settings) {
  std::lock_guard lock(g_mutex);
  g_settings = settings;
}

// Saving the previous pointer lets these objects nest. When the inner one ends, the outer override
// becomes current again; when the last one ends, the pointer returns to nullptr.
TThreadCodecSettings::TThreadCodecSettings(const TCodecSettings& settings) : settings_(settings), outer_(t_settings) {
  t_settings = &settings_;
}

TThreadCodecSettings::~TThreadCodecSettings() { t_settings = outer_; }

}  // namespace lumora
