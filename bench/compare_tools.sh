#!/usr/bin/env bash
# Times lumora-cli against ImageMagick 6, GraphicsMagick and libvips on the resampling,
# colour-reduction and rotation jobs of transform_bench and color_bench: whole
# processes, on the same PPM files (written by write_bench_pictures), medians of
# hyperfine runs. The other programs run on one thread; lumora-cli runs as it is (both
# cores) and pinned to one core with taskset.
#   bench/compare_tools.sh BUILD_DIR [RUNS] [PATTERN]
# With PATTERN only the jobs whose heading contains it run (e.g. "sharpen").
# Needs hyperfine and, for the other columns, Debian's imagemagick, graphicsmagick and
# libvips-tools (scripts/install-deps.sh --bench installs them; the ImageMagick binary
# is called by its real name, convert-im6.q16).
set -euo pipefail

build=${1:?usage: compare_tools.sh BUILD_DIR [RUNS] [PATTERN]}
runs=${2:-5}
pattern=${3:-}
cli=$(realpath "$build/app/cli/lumora-cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/write_bench_pictures" "$work" >/dev/null

im=/usr/bin/convert-im6.q16
gm=/usr/bin/gm
vips=/usr/bin/vips
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1 VIPS_CONCURRENCY=1

# section HEADING: starts a job; its timings run when the heading matches PATTERN.
skip=0
section() {
  case "$1" in
    *"$pattern"*) skip=0; echo "$1" ;;
    *) skip=1 ;;
  esac
}

# time LABEL COMMAND: prints the label and the median wall time in seconds.
time_one() {
  [ "$skip" = 0 ] || return 0
  local label=$1 cmd=$2 tool=${2%% *}
  if [ ! -x "$tool" ]; then
    printf '  %-36s (not installed)\n' "$label"
    return
  fi
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/t.csv" "$cmd" >/dev/null 2>&1 || {
    printf '  %-36s failed\n' "$label"
    return
  }
  printf '  %-36s %.3f s\n' "$label" "$(tail -1 "$work/t.csv" | awk -F, '{print $(NF-4)}')"
}

big=$work/gradient-6000x4000.ppm small=$work/gradient-1000x750.ppm
turn=$work/gradient-3000x2000.ppm photo=$work/photo-4000x3000.ppm
out=$work/out

section "6000x4000 -> 1920x1280, nearest (fast)"
time_one "lumora-cli fast" "$cli convert $big $out.ppm --pnm-binary --size 1920x1280 --stretch fast"
time_one "lumora-cli fast, one core" "/usr/bin/taskset -c 0 $cli convert $big $out.ppm --pnm-binary --size 1920x1280 --stretch fast"
time_one "ImageMagick -sample" "$im $big -sample 1920x1280! $out.ppm"
time_one "GraphicsMagick -sample" "$gm convert $big -sample 1920x1280! $out.ppm"
time_one "vips resize nearest" "$vips resize $big $out.ppm 0.32 --kernel nearest"

section "6000x4000 -> 1920x1280, linear (medium)"
time_one "lumora-cli medium" "$cli convert $big $out.ppm --pnm-binary --size 1920x1280 --stretch medium"
time_one "lumora-cli medium, one core" "/usr/bin/taskset -c 0 $cli convert $big $out.ppm --pnm-binary --size 1920x1280 --stretch medium"
time_one "ImageMagick -filter Triangle" "$im $big -filter Triangle -resize 1920x1280! $out.ppm"
time_one "GraphicsMagick -filter Triangle" "$gm convert $big -filter Triangle -resize 1920x1280! $out.ppm"
time_one "vips resize linear" "$vips resize $big $out.ppm 0.32 --kernel linear"

section "6000x4000 -> 1920x1280, area average (precise) against -resize (Lanczos)"
time_one "lumora-cli precise" "$cli convert $big $out.ppm --pnm-binary --size 1920x1280"
time_one "lumora-cli precise, one core" "/usr/bin/taskset -c 0 $cli convert $big $out.ppm --pnm-binary --size 1920x1280"
time_one "ImageMagick -resize" "$im $big -resize 1920x1280! $out.ppm"
time_one "ImageMagick -scale (box)" "$im $big -scale 1920x1280! $out.ppm"
time_one "GraphicsMagick -resize" "$gm convert $big -resize 1920x1280! $out.ppm"
time_one "vips resize lanczos3" "$vips resize $big $out.ppm 0.32"
time_one "vips resize lanczos3, 2 threads" "/usr/bin/env VIPS_CONCURRENCY=2 $vips resize $big $out.ppm 0.32"

section "1000x750 -> 3000x2250, precise against -resize"
time_one "lumora-cli precise" "$cli convert $small $out.ppm --pnm-binary --size 3000x2250"
time_one "lumora-cli precise, one core" "/usr/bin/taskset -c 0 $cli convert $small $out.ppm --pnm-binary --size 3000x2250"
time_one "ImageMagick -resize" "$im $small -resize 3000x2250! $out.ppm"
time_one "GraphicsMagick -resize" "$gm convert $small -resize 3000x2250! $out.ppm"
time_one "vips resize lanczos3" "$vips resize $small $out.ppm 3"

section "4000x3000 -> 256 colours, Floyd-Steinberg, 8-bit BMP"
time_one "lumora-cli --bits 8 (252+sys)" "$cli convert $photo $out.bmp --bits 8"
time_one "ImageMagick -colors 256" "$im $photo -dither FloydSteinberg -colors 256 -type Palette BMP3:$out.bmp"
time_one "GraphicsMagick -colors 256" "$gm convert $photo -dither -colors 256 -type Palette BMP3:$out.bmp"

section "4000x3000 -> 256 colours, dithered, GIF"
time_one "lumora-cli --bits 8 (252+sys)" "$cli convert $photo $out.gif --bits 8"
time_one "ImageMagick -colors 256" "$im $photo -dither FloydSteinberg -colors 256 $out.gif"
time_one "GraphicsMagick -colors 256" "$gm convert $photo -dither -colors 256 $out.gif"
time_one "vips gifsave (libimagequant)" "$vips copy $photo $out.gif[dither=1]"

section "4000x3000 -> 16 system colours, dithered, 4-bit BMP"
time_one "lumora-cli --bits 4 --palette sys16" "$cli convert $photo $out.bmp --bits 4 --palette sys16"

section "4000x3000 -> black and white, Floyd-Steinberg, 1-bit BMP"
time_one "lumora-cli --bits 1" "$cli convert $photo $out.bmp --bits 1"
time_one "ImageMagick -monochrome" "$im $photo -dither FloydSteinberg -monochrome BMP3:$out.bmp"
time_one "GraphicsMagick -monochrome" "$gm convert $photo -monochrome BMP3:$out.bmp"

section "3000x2000 rotated 30 degrees, bilinear, fitted size"
time_one "lumora-cli --rotate 30" "$cli convert $turn $out.ppm --pnm-binary --rotate 30 --fit-size"
time_one "lumora-cli --rotate 30, one core" "/usr/bin/taskset -c 0 $cli convert $turn $out.ppm --pnm-binary --rotate 30 --fit-size"
time_one "ImageMagick -rotate 30" "$im $turn -background black -rotate 30 $out.ppm"
time_one "GraphicsMagick -rotate 30" "$gm convert $turn -background black -rotate 30 $out.ppm"
time_one "vips rotate 30" "$vips rotate $turn $out.ppm 30"

# Filters. vips gets the same integer kernels as mask files (width height scale offset,
# then the rows); ImageMagick's and GraphicsMagick's point operations are the nearest
# counterparts, not the same arithmetic.
printf '3 3 1 0\n0 -1 0\n-1 5 -1\n0 -1 0\n' >"$work/sharpen3x3.mat"
printf '3 3 72 0\n-3 -7 -3\n-7 112 -7\n-3 -7 -3\n' >"$work/sharpen-preset.mat"
printf '5 5 360 0\n17 25 23 25 17\n25 0 0 0 25\n23 0 0 0 23\n25 0 0 0 25\n17 25 23 25 17\n' >"$work/blur-preset.mat"

section "6000x4000 reading and writing the PPM only"
time_one "lumora-cli" "$cli convert $big $out.ppm --pnm-binary"
time_one "vips copy" "$vips copy $big $out.ppm"

section "6000x4000 3x3 sharpen kernel 0 -1 0 / -1 5 -1 / 0 -1 0"
time_one "lumora-cli --convolve" "$cli convert $big $out.ppm --pnm-binary --convolve 3x3:0,-1,0,-1,5,-1,0,-1,0"
time_one "lumora-cli --convolve, one core" "/usr/bin/taskset -c 0 $cli convert $big $out.ppm --pnm-binary --convolve 3x3:0,-1,0,-1,5,-1,0,-1,0"
time_one "vips conv integer" "$vips conv $big $out.ppm $work/sharpen3x3.mat --precision integer"
time_one "vips conv integer, 2 threads" "/usr/bin/env VIPS_CONCURRENCY=2 $vips conv $big $out.ppm $work/sharpen3x3.mat --precision integer"
time_one "ImageMagick -morphology Convolve" "$im $big -morphology Convolve '3x3: 0,-1,0 -1,5,-1 0,-1,0' $out.ppm"
time_one "GraphicsMagick -convolve" "$gm convert $big -convolve 0,-1,0,-1,5,-1,0,-1,0 $out.ppm"

section "6000x4000 Sharpen preset (3x3 Gaussian 0.75, strength 50) and Blur preset (5x5 ring)"
time_one "lumora-cli --filter sharpen" "$cli convert $big $out.ppm --pnm-binary --filter sharpen"
time_one "vips conv, same kernel, 2 threads" "/usr/bin/env VIPS_CONCURRENCY=2 $vips conv $big $out.ppm $work/sharpen-preset.mat --precision integer"
time_one "ImageMagick -sharpen 0x0.75" "$im $big -sharpen 0x0.75 $out.ppm"
time_one "lumora-cli --filter blur" "$cli convert $big $out.ppm --pnm-binary --filter blur"
time_one "vips conv, same kernel, 2 threads" "/usr/bin/env VIPS_CONCURRENCY=2 $vips conv $big $out.ppm $work/blur-preset.mat --precision integer"
time_one "ImageMagick -blur 2x1" "$im $big -blur 2x1 $out.ppm"

section "6000x4000 hue turned by 30 degrees (HSV)"
time_one "lumora-cli --filter hsv:h=30" "$cli convert $big $out.ppm --pnm-binary --filter hsv:h=30"
time_one "lumora-cli --filter hsv:h=30, one core" "/usr/bin/taskset -c 0 $cli convert $big $out.ppm --pnm-binary --filter hsv:h=30"
time_one "ImageMagick -modulate (HSB)" "$im $big -define modulate:colorspace=HSB -modulate 100,100,116.67 $out.ppm"
time_one "GraphicsMagick -modulate" "$gm convert $big -modulate 100,100,116.67 $out.ppm"

section "6000x4000 brightness, contrast and gamma"
time_one "lumora-cli --filter bcg" "$cli convert $big $out.ppm --pnm-binary --filter bcg:brightness=10,contrast=1.2,gamma=0.8"
time_one "ImageMagick -level" "$im $big -level 5%,95%,0.8 $out.ppm"
time_one "GraphicsMagick -level" "$gm convert $big -level 5%,0.8,95% $out.ppm"

section "6000x4000 the other point filters (ImageMagick's nearest operations below)"
time_one "lumora-cli --filter rgb" "$cli convert $big $out.ppm --pnm-binary --filter rgb:r=10,g=-5,b=20"
time_one "lumora-cli --filter cmy" "$cli convert $big $out.ppm --pnm-binary --filter cmy:c=10,m=-5,y=20"
time_one "lumora-cli --filter ycbcr" "$cli convert $big $out.ppm --pnm-binary --filter ycbcr:y=10,cb=-5,cr=20"
time_one "lumora-cli --filter hls" "$cli convert $big $out.ppm --pnm-binary --filter hls:h=30,l=10,s=-10"
time_one "lumora-cli --filter bcg:apply=y" "$cli convert $big $out.ppm --pnm-binary --filter bcg:brightness=10,contrast=1.2,gamma=0.8,apply=y"
time_one "lumora-cli --filter grayscale" "$cli convert $big $out.ppm --pnm-binary --filter grayscale"
time_one "lumora-cli --filter negative" "$cli convert $big $out.ppm --pnm-binary --filter negative"
time_one "ImageMagick -evaluate add 10%" "$im $big -evaluate add 10% $out.ppm"
time_one "ImageMagick -modulate (HSL)" "$im $big -modulate 110,90,116.67 $out.ppm"
time_one "ImageMagick -colorspace Gray" "$im $big -colorspace Gray -type TrueColor $out.ppm"
time_one "ImageMagick -negate" "$im $big -negate $out.ppm"

section "6000x4000 Gaussian blur sigma 3 (17 taps) and swirl"
time_one "lumora-cli --effect gaussian-blur" "$cli convert $big $out.ppm --pnm-binary --effect gaussian-blur:sigma=3"
time_one "lumora-cli gaussian-blur, one core" "/usr/bin/taskset -c 0 $cli convert $big $out.ppm --pnm-binary --effect gaussian-blur:sigma=3"
# min-ampl 0.02 cuts vips' mask at radius 8 too: exp(-(8/3)^2/2) = 0.028, exp(-(9/3)^2/2) = 0.011.
time_one "vips gaussblur 17 taps, 2 threads" "/usr/bin/env VIPS_CONCURRENCY=2 $vips gaussblur $big $out.ppm 3 --min-ampl 0.02"
time_one "vips gaussblur 17 taps" "$vips gaussblur $big $out.ppm 3 --min-ampl 0.02"
# The blur without the PPM reading and writing: vips between .v files here, lumora's in
# effects_bench (GaussianBig, the same 6000x4000 pixels in memory).
if [ "$skip" = 0 ] && [ -x "$vips" ]; then "$vips" copy "$big" "$work/big.v"; fi
time_one "vips gaussblur 17 taps, .v, 2 threads" "/usr/bin/env VIPS_CONCURRENCY=2 $vips gaussblur $work/big.v $out.v 3 --min-ampl 0.02"
time_one "vips copy .v (its I/O alone)" "$vips copy $work/big.v $out.v"
time_one "ImageMagick -gaussian-blur 8x3" "$im $big -gaussian-blur 8x3 $out.ppm"
time_one "ImageMagick -blur 8x3" "$im $big -blur 8x3 $out.ppm"
time_one "lumora-cli --effect swirl" "$cli convert $big $out.ppm --pnm-binary --effect swirl"
time_one "ImageMagick -swirl 90" "$im $big -swirl 90 $out.ppm"
