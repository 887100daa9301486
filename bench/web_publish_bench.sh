#!/usr/bin/env bash
# A web album of COUNT six-megapixel JPEGs (copies of one synthetic photo, bench_pictures.h
# FillPlasmaPhoto at 3000 x 2000, quality 90) with 128-pixel thumbnails and 1024-pixel
# display images, whole processes on two cores, against its peer in the same rounds:
#   - lumora-cli publish ALBUM DIR --thumb-size 128 --max-size 1024 (pages, thumbnails,
#     display images; sharpened, quality 80, as the wizard's defaults);
#   - vipsthumbnail (the batch form of `vips thumbnail`, one start per list of files), two
#     processes with half the files each and one thread each (VIPS_CONCURRENCY=1), so both
#     sides run two threads, writing the same 2 x COUNT JPEGs (128 and 1024 pixels, Q=80).
#   bench/web_publish_bench.sh BUILD_DIR [RUNS] [COUNT]   (COUNT pictures, 100 by default)
# Each round runs both once, in turn, so load from other work on the machine falls on
# both alike; the table gives the median and fastest wall time of RUNS rounds, the median
# processor time (user + system, which a busy machine does not stretch) and the ratios of
# the medians. Files live in /dev/shm when it exists. Needs vipsthumbnail (libvips-tools):
# scripts/install-deps.sh --bench.
set -euo pipefail

build=$(realpath "${1:?usage: web_publish_bench.sh BUILD_DIR [RUNS] [COUNT]}")
runs=${2:-3}
count=${3:-100}
cli=$build/app/cli/lumora-cli
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail is not installed (scripts/install-deps.sh --bench)"; exit 1; }
source "$(dirname "$0")/bench_photos.sh"
enter_work_folder lumora-web
make_bench_photos "$count"
"$build/bench/write_bench_album" album.alb "$PWD"/pictures/*.jpg
ls "$PWD"/pictures/*.jpg | head -n $((count / 2)) >half1
ls "$PWD"/pictures/*.jpg | tail -n +$((count / 2 + 1)) >half2
cat >vips_half.sh <<'S'
VIPS_CONCURRENCY=1 xargs -a "$1" vipsthumbnail --size 128 -o "$PWD/out/tm_%s.jpg[Q=80]"
VIPS_CONCURRENCY=1 xargs -a "$1" vipsthumbnail --size 1024 -o "$PWD/out/%s.jpg[Q=80]"
S

jobs=(
  "lumora-cli publish|$cli publish album.alb out --thumb-size 128 --max-size 1024"
  "vipsthumbnail, 2 processes|bash vips_half.sh half1 & bash vips_half.sh half2 & wait"
)
echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$runs"); do
  for i in "${!jobs[@]}"; do
    IFS='|' read -r label cmd <<<"${jobs[$i]}"
    rm -rf out
    mkdir out
    TIMEFORMAT='%R %U %S'
    { time bash -c "$cmd" >/dev/null 2>&1 || echo "failed: $label" >&2; } 2>>"times.$i"
    [ "$(ls out/*.jpg | wc -l)" -eq $((2 * count)) ] || echo "$label wrote $(ls out/*.jpg | wc -l) pictures" >&2
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
wall() { awk '{print $1}' "times.$1"; }
cpu() { awk '{print $2 + $3}' "times.$1"; }
printf '%-40s %9s %9s %9s\n' "$count JPEGs of 3000 x 2000, web album" "median s" "fastest" "cpu s"
for i in "${!jobs[@]}"; do
  IFS='|' read -r label cmd <<<"${jobs[$i]}"
  printf '%-40s %9.2f %9.2f %9.2f\n' "$label" "$(wall "$i" | median)" "$(wall "$i" | sort -n | head -1)" \
    "$(cpu "$i" | median)"
done
awk -v a="$(wall 0 | median)" -v b="$(wall 1 | median)" -v c="$(cpu 0 | median)" -v d="$(cpu 1 | median)" \
  'BEGIN {printf "ratio lumora-cli / vipsthumbnail: wall %.2f, cpu %.2f (target 1.5 or less)\n", a / b, c / d}'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
