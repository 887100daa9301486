#pragma once
// lumora-cli links no Qt, so it starts at once. The metafile player needs Qt's painting
// and fonts (no display): a conversion of a WMF or EMF picture is handed to the same
// program built with the player, which lies beside lumora-cli.
namespace lumora::cli {

// Replaces this process with `program` (a file name in this program's folder), given
// the same arguments, when they convert a metafile. Returns when they do not, or when
// that program cannot be started; the metafile reader then refuses with its message.
void HandOffMetafileConversion(int argc, char** argv, const char* program);

}  // namespace lumora::cli
