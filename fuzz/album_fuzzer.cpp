// Album files come from anywhere (mail, downloads, old disks). Reading must give an album
// or a fault, never a crash; an album that was read writes out and reads back the same
// (only a font name that grew beyond its field as UTF-8 may be refused).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/album_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace lumora::album;
  const TAlbumReadResult read = ReadAlbum(std::span<const std::uint8_t>(data, size));
  if (read.Album.has_value() != (read.Fault == TAlbumFault::None)) std::abort();
  if (!read.Album) return 0;
  const TAlbumWriteResult written = WriteAlbum(*read.Album);
  if (written.Fault != TAlbumFault::None) {
    if (written.Detail.rfind("font name", 0) != 0) std::abort();
    return 0;
  }
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(written.Bytes.data()), written.Bytes.size());
  const TAlbumReadResult again = ReadAlbum(bytes);
  if (!again.Album || !(*again.Album == *read.Album) || again.EndedInsideEntry) std::abort();
  return 0;
}
