#!/usr/bin/env bash
# End-to-end: one photo written in each of today's formats (WebP, animated WebP, AVIF,
# HEIC, JPEG XL, LZW and 16-bit TIFF, CMYK JPEG, an icon with a PNG entry) by the
# formats' own tools, each shown by the program in its main window under a virtual X
# server; a screenshot per file, and `lumora-cli info` must describe every file.
# Usage: formats_e2e.sh LUMORA LUMORA_CLI PHOTO [SHOT_DIR]
set -euo pipefail
lumora=$1
cli=$2
photo=$3
shots=${4:-/tmp/lumora-formats-shots}
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }
[ -f "$photo" ] || { echo "SKIP: $photo not found (conformance corpus)"; exit 77; }
for tool in cwebp img2webp avifenc heif-enc cjxl tiffcp convert; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

source "$(dirname "$0")/x_session.sh"
x_session
pics=$HOME/pics
mkdir -p "$pics" "$shots"
convert "$photo" "$root/photo.png"
convert "$photo" -flop "$root/flop.png"
convert "$photo" -negate "$root/negate.png"
cwebp -quiet -q 85 "$root/photo.png" -o "$pics/photo.webp"
img2webp -loop 0 -d 400 "$root/photo.png" -d 400 "$root/flop.png" -d 400 "$root/negate.png" -o "$pics/animated.webp" >/dev/null
avifenc -s 8 "$root/photo.png" "$pics/photo.avif" >/dev/null
heif-enc -q 80 "$root/photo.png" -o "$pics/photo.heic" >/dev/null
cjxl -q 85 "$root/photo.png" "$pics/photo.jxl" 2>/dev/null
convert "$root/photo.png" "$root/photo.tif"
tiffcp -c lzw "$root/photo.tif" "$pics/photo-lzw.tif"
convert "$root/photo.png" -depth 16 -compress zip "$pics/photo-16bit.tif"
convert "$root/photo.png" -colorspace CMYK "$pics/photo-cmyk.jpg"
convert "$root/photo.png" -resize 256x256 -define icon:auto-resize=256 "$pics/photo.ico"

"$cli" info "$pics"/* > "$shots/formats-info.txt"
cat "$shots/formats-info.txt"
[ "$(grep -cE ': .* [0-9]+x[0-9]+x' "$shots/formats-info.txt")" -eq 9 ] || fail "lumora-cli info misses a file"

for file in photo.webp animated.webp photo.avif photo.heic photo.jxl photo-lzw.tif photo-16bit.tif photo-cmyk.jpg photo.ico; do
  "$lumora" "$pics/$file" & pid=$!
  wait_for 'xdotool search --name "^Lumora 7.8" >/dev/null 2>&1' || fail "no main window for $file"
  sleep 3
  kill -0 $pid || fail "the program ended showing $file"
  import -window root "$shots/formats-${file//./-}.png"
  if [ "$file" = animated.webp ]; then
    # Frames of 400 ms: one of a few later screenshots shows another frame.
    played=no
    for _ in 1 2 3 4 5; do
      sleep 0.25
      import -window root "$shots/formats-animated-webp-later.png"
      differ=$(compare -metric AE "$shots/formats-animated-webp.png" "$shots/formats-animated-webp-later.png" null: 2>&1 || true)
      if [ "${differ%% *}" != 0 ]; then played=yes; break; fi
    done
    [ $played = yes ] || fail "the animated WebP does not play"
  fi
  kill $pid; wait $pid 2>/dev/null || true; pid=
done
echo "screenshots in $shots"
