/*
 * Registers the metafile player when built with it, passes metafile conversions to the program
 * beside this one when configured, then runs the command named by the arguments after argv[0].
 */
#include <iostream>

#include "app/cli/cli.h"
#ifdef LUMORA_METAFILE_PLAYER
#include "imaging/metafile/metafile_player.h"
#endif
#ifdef LUMORA_METAFILE_PROGRAM
#include "app/cli/metafile_handoff.h"
#endif

int main(int argc, char** argv) {
#ifdef LUMORA_METAFILE_PLAYER
  lumora::RegisterMetafilePlayer();
#endif
#ifdef LUMORA_METAFILE_PROGRAM
  lumora::cli::HandOffMetafileConversion(argc, argv, LUMORA_METAFILE_PROGRAM);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  return lumora::cli::Run(args, std::cout, std::cerr);
}
