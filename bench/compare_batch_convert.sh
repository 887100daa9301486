#!/usr/bin/env bash
# Times `lumora-cli convert IN... --out-dir` against libvips (vipsthumbnail) and
# ImageMagick (mogrify) on one job: COUNT six-megapixel JPEGs (3000x2000) made smaller to
# fit 1920x1920 and written as JPEG quality 85, each program on two cores, in the same
# run. Prints the wall times and lumora-cli's ratio to each.
# The files live in /dev/shm when it exists, so no disk takes part.
#   bench/compare_batch_convert.sh BUILD_DIR [COUNT] [RUNS]   (200 pictures, 3 rounds)
# Needs ImageMagick (convert-im6.q16, mogrify-im6.q16) and libvips-tools.
set -euo pipefail

build=${1:?usage: compare_batch_convert.sh BUILD_DIR [COUNT] [RUNS]}
count=${2:-200}
runs=${3:-3}
cli=$(realpath "$build/app/cli/lumora-cli")
im=/usr/bin/convert-im6.q16
mogrify=/usr/bin/mogrify-im6.q16
vipsthumbnail=/usr/bin/vipsthumbnail
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/lumora-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The pictures: one photograph-like JPEG (noise over a gradient, so it compresses as a
# photograph does), copied under COUNT names.
mkdir -p "$work/in"
"$im" -size 3000x2000 gradient:navy-orange \( -size 3000x2000 xc:gray50 +noise Gaussian \) \
  -compose overlay -composite -quality 92 "$work/in/p0000.jpg"
for i in $(seq 1 $((count - 1))); do cp "$work/in/p0000.jpg" "$(printf '%s/in/p%04d.jpg' "$work" "$i")"; done

# The jobs: LABEL|COMMAND, each run into a fresh output folder $work/out. Every round
# runs every job once, in turn, so load from other work on the machine falls on all of
# them alike; the table gives the median and the fastest of RUNS rounds.
jobs=(
  "lumora-cli --jobs 2|$cli convert $work/in/*.jpg --out-dir $work/out --format jpg --jobs 2 --fit 1920x1920 --jpeg-quality 85"
  "vipsthumbnail|VIPS_CONCURRENCY=2 $vipsthumbnail -s 1920x1920 -o $work/out/%s.jpg[Q=85] $work/in/*.jpg"
  "mogrify|MAGICK_THREAD_LIMIT=2 $mogrify -path $work/out -resize 1920x1920 -quality 85 $work/in/*.jpg"
)

echo "$count JPEGs of 3000x2000 to fit 1920x1920, JPEG quality 85, two cores, $runs rounds"
echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$runs"); do
  for i in "${!jobs[@]}"; do
    IFS='|' read -r label cmd <<<"${jobs[$i]}"
    rm -rf "$work/out" && mkdir "$work/out"
    start=$(date +%s%N)
    bash -c "$cmd" >/dev/null 2>&1 || echo "  $label failed" >&2
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 ))" >>"$work/times.$i"
    written=$(ls "$work/out" | wc -l)
    [ "$written" = "$count" ] || echo "  $label wrote $written files of $count" >&2
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ours=$(median <"$work/times.0")
printf '  %-28s %9s %9s %22s\n' "" "median s" "fastest" "lumora-cli / this"
for i in "${!jobs[@]}"; do
  IFS='|' read -r label cmd <<<"${jobs[$i]}"
  awk -v label="$label" -v med="$(median <"$work/times.$i")" -v fast="$(sort -n "$work/times.$i" | head -1)" \
    -v ours="$ours" 'BEGIN {printf "  %-28s %9.2f %9.2f %22.2f\n", label, med / 1e6, fast / 1e6, ours / med}'
done
echo "(a ratio below 1: lumora-cli ahead)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
