#include "imaging/codecs/builtin_formats.h"

namespace lumora {

TFileFormats BuiltinFileFormats() {
  TFileFormats formats;
  TReaderList& readers = formats.readers;
  TWriterList& writers = formats.writers;
  RegisterBMPFormats(readers, writers);   // bmp, dib, rle
  RegisterJPEGFormats(readers, writers);  // jpg, jpeg, jif
  RegisterPNGFormats(readers, writers);
  RegisterPCXFormats(readers, writers);
  RegisterPNMFormats(readers, writers);   // pbm, pgm, ppm
  RegisterTGAFormats(readers, writers);
  RegisterTIFFFormats(readers, writers);  // tif, tiff
  RegisterMetafileFormats(readers, writers);  // wmf, emf
  RegisterGIFFormats(readers, writers);
  RegisterICOFormats(readers, writers);
  // Today's formats come after the ones above in every list and filter.
  formats.laterReadersFrom = readers.size();
  formats.laterWritersFrom = writers.size();
  RegisterWebPFormats(readers, writers);
  RegisterAVIFFormats(readers, writers);
  RegisterHEIFFormats(readers, writers);  // heic, heif
  RegisterJXLFormats(readers, writers);
  formats.bmpReader = MakeStandaloneBMPReader();
  formats.bmpWriter = MakeStandaloneBMPWriter();
  return formats;
}

}  // namespace lumora
