#pragma once
// The built-in codecs. Each codec file appends its reader and writer objects;
// BuiltinFileFormats (declared in the registry, defined in builtin_formats.cpp) calls them
// all. The order of the calls within a group does not matter: the registry sorts each
// group by extension.
#include <memory>

#include "imaging/core/registry.h"

namespace lumora {

void RegisterBMPFormats(TReaderList& readers, TWriterList& writers);
void RegisterJPEGFormats(TReaderList& readers, TWriterList& writers);
void RegisterPNGFormats(TReaderList& readers, TWriterList& writers);
void RegisterPCXFormats(TReaderList& readers, TWriterList& writers);
void RegisterPNMFormats(TReaderList& readers, TWriterList& writers);
void RegisterTGAFormats(TReaderList& readers, TWriterList& writers);
void RegisterTIFFFormats(TReaderList& readers, TWriterList& writers);
void RegisterMetafileFormats(TReaderList& readers, TWriterList& writers);
void RegisterGIFFormats(TReaderList& readers, TWriterList& writers);
void RegisterICOFormats(TReaderList& readers, TWriterList& writers);
void RegisterWebPFormats(TReaderList& readers, TWriterList& writers);
void RegisterAVIFFormats(TReaderList& readers, TWriterList& writers);
void RegisterHEIFFormats(TReaderList& readers, TWriterList& writers);  // heic, heif
void RegisterJXLFormats(TReaderList& readers, TWriterList& writers);

// The BMP reader and writer outside the lists (SaveToStream, ReadData, WriteData).
std::unique_ptr<TFileFormatReader> MakeStandaloneBMPReader();
std::unique_ptr<TFileFormatWriter> MakeStandaloneBMPWriter();

}  // namespace lumora
