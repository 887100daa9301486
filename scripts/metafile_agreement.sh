#!/usr/bin/env bash
# Agreement of our metafile renderings with reference renderings, as the share of
# pixels that match within a tolerance: the corpus's own reference PNGs, and libwmf's
# wmf2gd for every corpus WMF where it is installed (install-deps.sh --bench).
# Usage: scripts/metafile_agreement.sh [build-dir] [corpus-dir]
set -uo pipefail
build=${1:-build}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
out=$(mktemp -d)
LUMORA_METAFILE_SHOTS=$out QT_QPA_PLATFORM=offscreen "$build/tests/qt/metafile_player_test" >/dev/null 2>&1
# agreement OURS REFERENCE: our picture scaled to the reference's size, pixels within 20 %.
agreement() {
  local size total diff
  size=$(identify -format '%wx%h' "$2")
  convert "$1" -resize "$size!" -background white -flatten "$out/a.png"
  convert "$2" -background white -flatten "$out/b.png"
  total=$(identify -format '%[fx:w*h]' "$2")
  diff=$(compare -metric AE -fuzz 20% "$out/a.png" "$out/b.png" null: 2>&1 | cut -d' ' -f1)
  awk -v d="$diff" -v t="$total" 'BEGIN { printf "%.1f %%", 100 * (1 - d / t) }'
}
echo "file | reference | agreement"
for pair in "wmf/pillow/drawing.wmf:wmf/pillow/drawing_wmf_ref.png" "emf/pillow/drawing.emf:emf/pillow/drawing_emf_ref.png"; do
  f=${pair%%:*}; ref=${pair#*:}
  ours="$out/$(basename "${f%.*}")_${f##*.}.png"
  [ -f "$ours" ] && echo "$f | $(basename "$ref") | $(agreement "$ours" "$corpus/$ref")"
done
if ! command -v wmf2gd >/dev/null; then
  echo "wmf2gd not installed (install-deps.sh --bench): libwmf comparison skipped"
else
  for f in "$corpus"/wmf/*/*.wmf; do
    name=$(basename "${f%.*}")
    ours="$out/${name}_wmf.png"
    [ -f "$ours" ] || continue
    size=$(identify -format '%w %h' "$ours")
    wmf2gd -t png --maxwidth="${size% *}" --maxheight="${size#* }" -o "$out/ref.png" "$f" >/dev/null 2>&1 || { echo "${f#$corpus/} | wmf2gd | reference failed"; continue; }
    echo "${f#$corpus/} | wmf2gd | $(agreement "$ours" "$out/ref.png")"
  done
fi
rm -rf "$out"
