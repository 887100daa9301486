#!/usr/bin/env bash
# Times `lumora-cli convert IN... --out-dir` against libvips (vipsthumbnail) and
# ImageMagick (mogrify) on one job: COUNT six-megapixel JPEGs (3000x2000) made smaller to
# fit 1920x1920 and written as JPEG quality 85, each program on two cores, in the same
# run. Prints the wall time of each and lumora-cli's ratio to the others.
#   bench/compare_batch_convert.sh BUILD_DIR [COUNT]   (COUNT defaults to 200)
# Needs ImageMagick (convert-im6.q16, mogrify-im6.q16) and libvips-tools.
set -euo pipefail

build=${1:?usage: compare_batch_convert.sh BUILD_DIR [COUNT]}
count=${2:-200}
cli=$(realpath "$build/app/cli/lumora-cli")
im=/usr/bin/convert-im6.q16
mogrify=/usr/bin/mogrify-im6.q16
vipsthumbnail=/usr/bin/vipsthumbnail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pictures: one photograph-like JPEG (noise over a gradient, so it compresses as a
# photograph does), copied under COUNT names.
mkdir -p "$work/in"
"$im" -size 3000x2000 gradient:navy-orange \( -size 3000x2000 xc:gray50 +noise Gaussian \) \
  -compose overlay -composite -quality 92 "$work/in/p0000.jpg"
for i in $(seq 1 $((count - 1))); do cp "$work/in/p0000.jpg" "$(printf '%s/in/p%04d.jpg' "$work" "$i")"; done

# run LABEL COMMAND...: wall seconds of one run into a fresh output folder $work/out.
run() {
  local label=$1
  shift
  rm -rf "$work/out" && mkdir "$work/out"
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "  $label failed"
  end=$(date +%s.%N)
  local seconds
  seconds=$(echo "$end - $start" | bc)
  printf '  %-28s %7.2f s  (%d files written)\n' "$label" "$seconds" "$(ls "$work/out" | wc -l)" >&2
  echo "$seconds"
}

echo "$count JPEGs of 3000x2000 to fit 1920x1920, JPEG quality 85, two cores" >&2
lumora=$(run "lumora-cli --jobs 2" "$cli" convert "$work"/in/*.jpg --out-dir "$work/out" --format jpg --jobs 2 \
  --fit 1920x1920 --jpeg-quality 85)
vips=$(VIPS_CONCURRENCY=2 run "vipsthumbnail" "$vipsthumbnail" -s 1920x1920 -o "$work/out/%s.jpg[Q=85]" \
  "$work"/in/*.jpg)
magick=$(MAGICK_THREAD_LIMIT=2 run "mogrify" "$mogrify" -path "$work/out" -resize 1920x1920 -quality 85 \
  "$work"/in/*.jpg)
printf '  lumora-cli / vipsthumbnail %.2f, lumora-cli / mogrify %.2f (below 1: lumora-cli ahead)\n' \
  "$(echo "$lumora / $vips" | bc -l)" "$(echo "$lumora / $magick" | bc -l)" >&2
