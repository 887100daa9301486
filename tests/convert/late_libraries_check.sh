#!/usr/bin/env bash
# lumora-cli converting pictures whose formats need none of the late libraries (a JPEG
# and a PNG without metadata) opens none of them: the dynamic loader reports no libavif,
# libheif or libjxl. Their loading costs a conversion more than reading the metadata.
# Usage: late_libraries_check.sh LUMORA_CLI SAMPLES_DIR
set -euo pipefail
cli=$1
samples=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for f in a.jpg a.png; do
  "$cli" convert "$samples/testchart_24bit.bmp" "$dir/$f"
  LD_DEBUG=files "$cli" convert "$dir/$f" "$dir/out.ppm" 2>"$dir/loads.txt"
  if grep -E "file=lib(avif|heif|jxl)" "$dir/loads.txt"; then
    echo "FAIL: converting $f to PPM opened a late library"
    exit 1
  fi
done
echo "no late library opened"
