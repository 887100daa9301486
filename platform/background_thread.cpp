#include "platform/background_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lumora::platform {

void LowerThisThreadsPriority() {
  // On Linux a thread's nice value is its own (the thread id as the process id), and the
  // threads it creates inherit it.
  constexpr int kBackgroundNice = 10;
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  if (::getpriority(PRIO_PROCESS, thread) < kBackgroundNice) ::setpriority(PRIO_PROCESS, thread, kBackgroundNice);
}

}  // namespace lumora::platform
