#include "imaging/codecs/late_library.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace lumora {
namespace {

#define ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
struct TZlibLibrary {
  ZLIB_FUNCTIONS(LUMORA_LATE_MEMBER)
};

bool ResolveZlib(void* handle, TZlibLibrary& functions) {
  bool found = true;
  ZLIB_FUNCTIONS(LUMORA_LATE_RESOLVE)
  return found;
}

TEST(LateLibraryTest, FunctionsOfAnOpenedLibraryAreCalledThroughTheTable) {
  TZlibLibrary zlib;
  ASSERT_EQ(LoadLate("libz.so.1", zlib, ResolveZlib), "");
  ASSERT_NE(zlib.crc32, nullptr);
  const char text[] = "123456789";
  EXPECT_EQ(zlib.crc32(0, reinterpret_cast<const Bytef*>(text), 9), 0xCBF43926u);  // the check value of CRC-32
  EXPECT_STREQ(zlib.zlibVersion(), zlibVersion());
}

// A library that is not there, or that lacks a function, gives a reason naming it
// instead of a table with holes.
TEST(LateLibraryTest, AMissingLibraryOrFunctionGivesItsReason) {
  struct TCase {
    const char* soname;
    const char* missing;  // what the reason names
  };
  for (const TCase& c : {TCase{"liblumora-no-such-library.so.9", "liblumora-no-such-library.so.9"},
                         TCase{"libc.so.6", "undefined symbol"}}) {
    TZlibLibrary zlib;
    const std::string why = LoadLate(c.soname, zlib, ResolveZlib);
    EXPECT_NE(why.find(c.missing), std::string::npos) << c.soname << ": " << why;
  }
}

}  // namespace
}  // namespace lumora
