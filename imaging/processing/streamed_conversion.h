#pragma once
// Conversions from file to file that never hold the whole picture, for the cases where
// they give the very bytes of a load (upright, as every load is) and a save: a colour
// JPEG file into a binary PPM file (jpeg_to_ppm.h).
#include <string>

#include "imaging/core/pg_types.h"
#include "imaging/core/safe_file.h"

namespace lumora {

struct TStreamedConversion {
  bool Upright = true;  // as TPictureLoad::Upright
  TPGWarningAction Warnings = pgwaRaise;
  TExistingFile Existing = TExistingFile::Replace;  // what becomes of a file at the target
};

// Converts `source` into `target` (written safely, as a save does) when the files are
// such a case under today's codec settings, and returns true; returns false, having
// written nothing, for any other. Raises what a load or a save would raise.
bool ConvertStreamed(const std::string& source, const std::string& target, const TStreamedConversion& how);

}  // namespace lumora
