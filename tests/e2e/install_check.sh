#!/usr/bin/env bash
# make install into a temporary prefix: the programs, the desktop entry (valid, naming the
# installed program) and the icon land where desktops look for them.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$build/cmake_install.cmake" >/dev/null
for f in bin/lumora bin/lumora-cli share/applications/lumora.desktop share/icons/hicolor/scalable/apps/lumora.svg; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f is not installed"; exit 1; }
done
[ -x "$prefix/bin/lumora" ] || { echo "FAIL: bin/lumora is not executable"; exit 1; }
grep -qx "Exec=\"$prefix/bin/lumora\" %f" "$prefix/share/applications/lumora.desktop" ||
  grep -q '^Exec=".*/bin/lumora" %f$' "$prefix/share/applications/lumora.desktop" ||
  { echo "FAIL: Exec does not name the program"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/lumora.desktop"
fi
echo PASS
