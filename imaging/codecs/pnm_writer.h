#pragma once
// The PBM/PGM/PPM writers ("pbm", "pgm", "ppm"), registered by the anymap codec.
#include <string>

#include "imaging/core/registry.h"

namespace lumora {

void AddPNMWriters(TWriterList& writers);

// The header of a PBM (kind 1), PGM (2) or PPM (3) file of the picture's size, plain or
// binary: what the writers put before the rows.
std::string PnmHeader(int kind, bool binary, int width, int height);

}  // namespace lumora
