#include "imaging/codecs/late_library.h"

#include <dlfcn.h>

namespace lumora {

void* OpenLateLibrary(const char* soname) {
  // Local symbols: the library's own dependencies resolve within it, not against ours.
  return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void* LateSymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

std::string LateLibraryError() {
  const char* error = dlerror();
  return error ? error : "library not found";
}

}  // namespace lumora
