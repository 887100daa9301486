#pragma once
// Libraries that only a few formats need (JPEG XL, HEIF, AVIF and the coders they pull
// in) are opened when the first picture of their format is read or written, not when a
// program starts: their loading and constructors cost every start some 8 ms, a program
// that converts a JPEG included. A format's functions are looked up by their names with
// the types its own header gives them:
//
//   #define MY_FUNCTIONS(X) X(libFunctionA) X(libFunctionB)
//   struct TMyLibrary { MY_FUNCTIONS(LUMORA_LATE_MEMBER) };
//   std::string error = LoadLate(soname, table, [](void* handle, TMyLibrary& functions) {
//     bool found = true;
//     MY_FUNCTIONS(LUMORA_LATE_RESOLVE)
//     return found;
//   });
#include <string>

namespace lumora {

// The library `soname`, opened once for the process and never closed; nullptr when it
// cannot be opened (LateLibraryError says why).
void* OpenLateLibrary(const char* soname);
// The address of `name` in `library`, or nullptr.
void* LateSymbol(void* library, const char* name);
// Why the last OpenLateLibrary or LateSymbol of this thread failed.
std::string LateLibraryError();

template <class Function>
bool ResolveLate(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(LateSymbol(library, name));
  return function != nullptr;
}

// Opens `soname` and fills `functions` with `resolve(handle, functions)`, which says
// whether it found them all. The reason of a failure; empty when all was found.
template <class Table, class Resolve>
std::string LoadLate(const char* soname, Table& functions, Resolve resolve) {
  void* handle = OpenLateLibrary(soname);
  if (!handle || !resolve(handle, functions)) return LateLibraryError();
  return {};
}

}  // namespace lumora

#define LUMORA_LATE_MEMBER(name) decltype(&::name) name = nullptr;
#define LUMORA_LATE_RESOLVE(name) found = ::lumora::ResolveLate(handle, #name, functions.name) && found;
