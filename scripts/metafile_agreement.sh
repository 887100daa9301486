#!/usr/bin/env bash
# Agreement of our metafile renderings with reference renderings, as the share of
# pixels that match within a tolerance: the corpus's own reference PNGs, and libwmf's
# wmf2gd for every corpus WMF where it is installed (install-deps.sh --bench).
# Our picture is rendered directly at each reference's size (never resampled), so the
# comparison measures the drawing, not a resize filter.
# Usage: scripts/metafile_agreement.sh [build-dir] [corpus-dir]
set -uo pipefail
build=${1:-build}
corpus=${2:-$(dirname "$0")/../../shared/corpus}
test="$build/tests/qt/metafile_player_test"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Our natural sizes: the size wmf2gd is asked to fit, and which files we load at all.
mkdir "$out/natural"
LUMORA_METAFILE_SHOTS=$out/natural QT_QPA_PLATFORM=offscreen "$test" corpusLoadsAsTheManifestSays >/dev/null 2>&1
# Rows "file<TAB>reference name<TAB>reference png"; the list for the test is built beside.
rows=()
: >"$out/list"
add_row() {  # METAFILE LABEL REFERENCE
  local n=${#rows[@]}
  printf '%s\t%s\t%s\n' "$1" "$(identify -format '%wx%h' "$3")" "$out/ours$n.png" >>"$out/list"
  rows+=("${1#$corpus/}|$2|$3|$out/ours$n.png")
}
for pair in "wmf/pillow/drawing.wmf:wmf/pillow/drawing_wmf_ref.png" "emf/pillow/drawing.emf:emf/pillow/drawing_emf_ref.png"; do
  f=${pair%%:*}; ref=${pair#*:}
  [ -f "$out/natural/$(basename "${f%.*}")_${f##*.}.png" ] && add_row "$corpus/$f" "$(basename "$ref")" "$corpus/$ref"
done
failed=()
if command -v wmf2gd >/dev/null; then
  for f in "$corpus"/wmf/*/*.wmf; do
    natural="$out/natural/$(basename "${f%.*}")_wmf.png"
    [ -f "$natural" ] || continue
    size=$(identify -format '%w %h' "$natural")
    ref="$out/ref${#rows[@]}.png"
    if wmf2gd -t png --maxwidth="${size% *}" --maxheight="${size#* }" -o "$ref" "$f" >/dev/null 2>&1; then
      add_row "$f" wmf2gd "$ref"
    else
      failed+=("${f#$corpus/}")
    fi
  done
fi
LUMORA_METAFILE_RENDER=$out/list QT_QPA_PLATFORM=offscreen "$test" renderingsAtListedSizes >/dev/null 2>&1 ||
  echo "rendering at the references' sizes failed ($test renderingsAtListedSizes)"
# agreement OURS REFERENCE: pixels of the same size within 20 %, both on white.
agreement() {
  local total diff
  [ -f "$1" ] || { echo "not rendered"; return; }
  convert "$1" -background white -flatten "$out/a.png"
  convert "$2" -background white -flatten "$out/b.png"
  total=$(identify -format '%[fx:w*h]' "$2")
  diff=$(compare -metric AE -fuzz 20% "$out/a.png" "$out/b.png" null: 2>&1 | cut -d' ' -f1)
  awk -v d="$diff" -v t="$total" 'BEGIN { printf "%.1f %%", 100 * (1 - d / t) }'
}
echo "file | reference | agreement"
for row in "${rows[@]}"; do
  IFS='|' read -r f label ref ours <<<"$row"
  echo "$f | $label | $(agreement "$ours" "$ref")"
done
for f in "${failed[@]}"; do echo "$f | wmf2gd | reference failed"; done
command -v wmf2gd >/dev/null || echo "wmf2gd not installed (install-deps.sh --bench): libwmf comparison skipped"
