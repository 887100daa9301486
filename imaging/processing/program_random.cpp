/*
 * Holds the single program-wide source in a function-local static, built on the first call.
 */
#include "imaging/processing/program_random.h"

namespace lumora {

TProgramRandom& ProgramRandom() {
  static TProgramRandom source;
  return source;
}

}  // namespace lumora
