#!/usr/bin/env bash
# Times lumora-cli against the programs a user would run instead on one 24-megapixel
# picture (bench_pictures.h, FillPlasmaPhoto), whole processes, with the peak memory of
# each: PNG to PPM, JPEG to PPM and 256 colours with Floyd-Steinberg dithering.
#   bench/compare_codecs.sh BUILD_DIR [RUNS] [PATTERN]
# With PATTERN only the groups whose name contains it run (e.g. "JPEG").
# Every round runs every command once, in turn, so load from other work on the machine
# falls on all of them alike; the table gives the median and the fastest of RUNS rounds
# (after one round of warm-up), each median as a ratio to the group's reference, the
# peak memory and the CPU time of all threads (the load-independent side of the work).
# The files live in /dev/shm when it exists, so no disk takes part; the safe write's own
# cost (temporary file, fsync, rename) is given apart, in memory and on the build
# folder's disk.
# Needs cjpeg and djpeg (libjpeg-turbo-progs), pnmtopng and pngtopnm (netpbm),
# tiffmedian (libtiff-tools), vips, ImageMagick and GraphicsMagick: scripts/install-deps.sh
# --bench. Missing programs are listed and left out.
set -euo pipefail

build=$(realpath "${1:?usage: compare_codecs.sh BUILD_DIR [RUNS] [PATTERN]}")
runs=${2:-5}
pattern=${3:-}
cli=$build/app/cli/lumora-cli
phases=$build/bench/time_phases
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/lumora-codecs.XXXXXX")
# The safe write's fsync costs on a disk, not in memory: its phases are timed on the
# build folder's file system as well.
disk=$(mktemp -d "$build/lumora-codecs-disk.XXXXXX")
trap 'rm -rf "$work" "$disk"' EXIT
cd "$work"

"$build/bench/write_bench_pictures" . plasma-6000x4000.ppm >/dev/null
ppm=plasma-6000x4000.ppm
if command -v cjpeg >/dev/null; then cjpeg -quality 90 "$ppm" >plasma.jpg; else "$cli" convert "$ppm" plasma.jpg --jpeg-quality 90; fi
if command -v pnmtopng >/dev/null; then pnmtopng "$ppm" >plasma.png 2>/dev/null; else "$cli" convert "$ppm" plasma.png; fi
"$cli" convert "$ppm" plasma.tif

im=/usr/bin/convert-im6.q16
gm=/usr/bin/gm
vips=/usr/bin/vips

# The jobs: GROUP|LABEL|COMMAND. The first job of a group is its reference.
jobs=(
  "PNG to PPM|vips copy|$vips copy plasma.png o-vips.ppm"
  "PNG to PPM|lumora-cli|$cli convert plasma.png o-lumora.ppm"
  "PNG to PPM|pngtopnm|/usr/bin/pngtopnm plasma.png >o-netpbm.ppm"
  "PNG to PPM|ImageMagick|$im plasma.png o-im.ppm"
  "JPEG to PPM|djpeg|/usr/bin/djpeg -outfile o-djpeg.ppm plasma.jpg"
  "JPEG to PPM|lumora-cli|$cli convert plasma.jpg o-lumora.ppm"
  "JPEG to PPM|lumora-cli, one core|/usr/bin/taskset -c 0 $cli convert plasma.jpg o-lumora.ppm"
  "JPEG to PPM|vips copy|$vips copy plasma.jpg o-vips.ppm"
  "256 colours, dithered, TIFF to TIFF|tiffmedian -f|/usr/bin/tiffmedian -f plasma.tif o-median.tif"
  "256 colours, dithered, TIFF to TIFF|lumora-cli --bits 8|$cli convert plasma.tif o-lumora.tif --bits 8"
  "256 colours, dithered, TIFF to TIFF|ImageMagick|$im plasma.tif -dither FloydSteinberg -colors 256 -type Palette o-im.tif"
  "256 colours, dithered, TIFF to TIFF|GraphicsMagick|$gm convert plasma.tif -dither -colors 256 -type Palette o-gm.tif"
)

usable=()
for job in "${jobs[@]}"; do
  IFS='|' read -r group label cmd <<<"$job"
  tool=${cmd%% *}
  case "$group" in *"$pattern"*) ;; *) continue ;; esac
  if [ -x "$tool" ]; then usable+=("$job"); else echo "not installed, left out: $tool ($group)"; fi
done

# run_once N COMMAND: wall microseconds into times.N, peak KiB into memory.N, CPU
# seconds (user + system, all threads) into cpu.N.
run_once() {
  local n=$1 cmd=$2 start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M %U %S" -o "time.tmp" bash -c "$cmd" >/dev/null 2>&1 || echo "failed: $cmd" >&2
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))" >>"times.$n"
  read -r mem user system <time.tmp
  echo "$mem" >>"memory.$n"
  awk -v u="$user" -v s="$system" 'BEGIN {print u + s}' >>"cpu.$n"
}

echo "machine: $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 0 "$runs"); do
  for i in "${!usable[@]}"; do
    IFS='|' read -r group label cmd <<<"${usable[$i]}"
    if [ "$round" = 0 ]; then bash -c "$cmd" >/dev/null 2>&1 || true; continue; fi
    run_once "$i" "$cmd"
  done
  # The load and decode phases of lumora apart from the safe write, in the same rounds.
  if [ "$round" != 0 ]; then
    for f in plasma.png plasma.jpg; do
      "$phases" "$f" "o-phases.ppm" >>"phases.${f##*.}"
      "$phases" "$f" "o-phases.ppm" --reference >>"reference.${f##*.}"
    done
    "$phases" plasma.jpg "$disk/o-phases.ppm" >>"phases.disk"
  fi
done

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
least() { sort -n | head -1; }

current=
reference=
printf '%-40s %9s %9s %8s %9s %8s\n' "" "median s" "fastest" "ratio" "peak MiB" "CPU s"
for i in "${!usable[@]}"; do
  IFS='|' read -r group label cmd <<<"${usable[$i]}"
  med=$(median <"times.$i")
  if [ "$group" != "$current" ]; then
    current=$group
    reference=$med
    echo "$group (reference: $label)"
  fi
  awk -v label="$label" -v med="$med" -v fast="$(least <"times.$i")" -v ref="$reference" \
    -v mem="$(median <"memory.$i")" -v cpu="$(median <"cpu.$i")" \
    'BEGIN {printf "  %-38s %9.3f %9.3f %7.2fx %9.0f %8.2f\n", label, med / 1e6, fast / 1e6, med / ref, mem / 1024, cpu}'
done
# The phases: on an idle machine a phase takes about the larger of the calling thread's
# CPU time and the helper threads' (CPU - main).
# write: the PPM encoding into a plain stream; save: the same through the safe write
# (temporary file, fsync, rename), whose own cost is the difference. For JPEG, stream:
# the file decoded straight into a plain PPM file, as lumora-cli converts it without
# holding the picture; stream-save: the same through the safe write.
for kind in png jpg disk; do
  label=$kind
  [ "$kind" = disk ] && label='jpg, output on disk'
  for phase in load write save stream stream-save; do
    awk -v phase="$phase" '$1 == phase {print $2, $3, $4}' "phases.$kind" >"phase.tmp"
    [ -s phase.tmp ] || continue
    printf 'lumora, %s, %s in one process: %.3f s wall, CPU %.3f s of which %.3f s on the calling thread (medians)\n' \
      "$label" "$phase" "$(cut -d' ' -f1 phase.tmp | median)" "$(cut -d' ' -f2 phase.tmp | median)" \
      "$(cut -d' ' -f3 phase.tmp | median)"
  done
  write=$(awk '$1 == "write" {print $2}' "phases.$kind" | median)
  save=$(awk '$1 == "save" {print $2}' "phases.$kind" | median)
  where='in memory'
  [ "$kind" = disk ] && where="on $(df --output=source "$disk" | tail -1)"
  awk -v kind="$label" -v where="$where" -v w="$write" -v s="$save" \
    'BEGIN {printf "lumora, %s, the safe write\x27s own cost %s: %.3f s (save %.3f s - write %.3f s)\n", kind, where, s - w, s, w}'
  if grep -q '^stream ' "phases.$kind"; then
    stream=$(awk '$1 == "stream" {print $2}' "phases.$kind" | median)
    streamSave=$(awk '$1 == "stream-save" {print $2}' "phases.$kind" | median)
    awk -v kind="$label" -v where="$where" -v w="$stream" -v s="$streamSave" \
      'BEGIN {printf "lumora, %s, streamed as lumora-cli converts: the safe write\x27s own cost %s: %.3f s (stream-save %.3f s - stream %.3f s)\n", kind, where, s - w, s, w}'
  fi
  [ "$kind" = disk ] && continue
  awk '$1 == "load" {print $2, $3, $4}' "reference.$kind" >"phase.tmp"
  how='one thread'
  [ "$kind" = png ] && how='libpng every row'
  printf 'lumora, %s, load as the tests\x27 reference (%s): %.3f s wall, CPU %.3f s, %.3f s on the calling thread\n' \
    "$kind" "$how" "$(cut -d' ' -f1 phase.tmp | median)" "$(cut -d' ' -f2 phase.tmp | median)" "$(cut -d' ' -f3 phase.tmp | median)"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
