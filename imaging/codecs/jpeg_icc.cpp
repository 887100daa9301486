/*
 * KeepIccSegments must run before the header is read so libjpeg saves APP2 markers; JpegIccProfile
 * then collects their payloads in list order and joins them.
 */
#include "imaging/codecs/jpeg_icc.h"

#include "imaging/core/color_management.h"

namespace lumora {

void KeepIccSegments(TJpegDecompressor& d) {
  j_decompress_ptr cinfo = &d.cinfo;
  // The 0xFFFF limit keeps each APP2 segment whole, since a JPEG segment length cannot exceed it.
  JpegCall(d.err, [cinfo] { jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF); });
}

std::vector<std::uint8_t> JpegIccProfile(const TJpegDecompressor& d) {
  std::vector<TIccBytes> payloads;
  for (jpeg_saved_marker_ptr m = d.cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 2 && m->data) payloads.emplace_back(m->data, m->data_length);
  }
  return JoinIccSegments(payloads);
}

}  // namespace lumora
