#pragma once
// The editor's scanner: one TWAIN session for the program over the SANE source manager,
// with this program's source list, scan dialog and scanning worker.
#include <string>

namespace lumora::editor {

// True when the scanner library is there (asked once per run; the identity is registered
// then). Lists no device, so it is quick.
bool ScannerPresent();

// Tests: a session on another library name, asked afresh.
void SetScannerLibraryForTest(const std::string& libraryName);

}  // namespace lumora::editor
