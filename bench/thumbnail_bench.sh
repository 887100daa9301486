#!/usr/bin/env bash
# Thumbnails of a folder of 500 six-megapixel JPEGs (copies of one synthetic photo,
# bench_pictures.h FillPlasmaPhoto at 3000 x 2000, quality 90), whole processes on two
# cores, against their peers in the same rounds:
#   - lumora-cli thumbnails with an empty desktop cache (decodes, writes 128-pixel cache
#     entries and 64-pixel tiles), two workers;
#   - vipsthumbnail, two processes with half the files each (64-pixel PNGs, no cache);
#   - djpeg -scale 1/8 of every file, two processes: the reduced decode alone, the floor;
#   - lumora-cli thumbnails again on the filled cache (a second visit);
#   - the thumbnail explorer's first painted screenful of tiles from the filled cache
#     (bench/qt/thumbnail_screen_timing, offscreen).
#   bench/thumbnail_bench.sh BUILD_DIR [RUNS] [COUNT]   (COUNT pictures, 500 by default)
# Each round runs every command once, in turn, so load from other work on the machine
# falls on all alike; the table gives the median and the fastest of RUNS rounds. Files
# live in /dev/shm when it exists, so no disk takes part. Needs vipsthumbnail
# (libvips-tools) and djpeg (libjpeg-turbo-progs): scripts/install-deps.sh --bench.
set -euo pipefail

build=$(realpath "${1:?usage: thumbnail_bench.sh BUILD_DIR [RUNS] [COUNT]}")
runs=${2:-5}
count=${3:-500}
cli=$build/app/cli/lumora-cli
screen=$build/bench/qt/thumbnail_screen_timing
source "$(dirname "$0")/bench_photos.sh"
enter_work_folder lumora-thumbs
make_bench_photos "$count"
ls pictures/*.jpg | head -n $((count / 2)) >half1
ls pictures/*.jpg | tail -n +$((count / 2 + 1)) >half2

# The jobs: LABEL|COMMAND; each runs in a fresh output folder (and cache where it has one).
jobs=(
  "lumora-cli, empty cache, 2 workers|XDG_CACHE_HOME=\$PWD/cold $cli thumbnails pictures out --threads 2"
  "vipsthumbnail --size 64, 2 processes|xargs -a half1 vipsthumbnail --size 64 -o \$PWD/out/%s.png & xargs -a half2 vipsthumbnail --size 64 -o \$PWD/out/%s.png & wait"
  "djpeg -scale 1/8, 2 processes (floor)|(xargs -a half1 -n1 djpeg -scale 1/8 -outfile out/d1.ppm) & (xargs -a half2 -n1 djpeg -scale 1/8 -outfile out/d2.ppm) & wait"
  "lumora-cli, filled cache, 2 workers|XDG_CACHE_HOME=\$PWD/warm $cli thumbnails pictures out --threads 2"
)
usable=()
for job in "${jobs[@]}"; do
  IFS='|' read -r label cmd <<<"$job"
  case "$cmd" in
    *vipsthumbnail*) command -v vipsthumbnail >/dev/null || { echo "not installed, left out: vipsthumbnail"; continue; } ;;
    *djpeg*) command -v djpeg >/dev/null || { echo "not installed, left out: djpeg"; continue; } ;;
  esac
  usable+=("$job")
done

# The filled cache the warm runs read.
XDG_CACHE_HOME=$PWD/warm "$cli" thumbnails pictures out --threads 2 >/dev/null

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$runs"); do
  for i in "${!usable[@]}"; do
    IFS='|' read -r label cmd <<<"${usable[$i]}"
    rm -rf out cold
    mkdir out
    start=$(date +%s%N)
    bash -c "$cmd" >/dev/null 2>&1 || echo "failed: $label" >&2
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 ))" >>"times.$i"
  done
  if [ -x "$screen" ]; then
    QT_QPA_PLATFORM=offscreen "$screen" "$PWD/pictures" "$PWD/warm/thumbnails" 1 2>/dev/null |
      awk '/^median/ {print $2}' >>screen.ms
  fi
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
least() { sort -n | head -1; }
printf '%-45s %9s %9s\n' "$count JPEGs of 3000 x 2000 to 64-pixel tiles" "median s" "fastest"
for i in "${!usable[@]}"; do
  IFS='|' read -r label cmd <<<"${usable[$i]}"
  awk -v label="$label" -v med="$(median <"times.$i")" -v fast="$(least <"times.$i")" \
    'BEGIN {printf "  %-43s %9.3f %9.3f\n", label, med / 1e6, fast / 1e6}'
done
if [ -s screen.ms ]; then
  printf '  %-43s %9.1f %9.1f  (ms)\n' "explorer: first screenful from filled cache" "$(median <screen.ms)" \
    "$(least <screen.ms)"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
