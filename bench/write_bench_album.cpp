// An album file listing the pictures given, for timing `lumora-cli publish`:
//   write_bench_album ALBUM.alb PICTURE...
#include <cstdio>
#include <fstream>

#include "formats/album_file.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_bench_album ALBUM.alb PICTURE...\n");
    return 2;
  }
  lumora::album::TAlbumDocument doc;
  for (int i = 2; i < argc; ++i) doc.Entries.push_back({argv[i], "", 0});
  const lumora::album::TAlbumWriteResult result = lumora::album::WriteAlbum(doc);
  if (result.Fault != lumora::album::TAlbumFault::None) return 1;
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(result.Bytes.data()), std::streamsize(result.Bytes.size()));
  return out ? 0 : 1;
}
