# Sourced by the benchmark scripts: a work folder in memory and a folder of copies of one
# synthetic 3000x2000 photo. Needs $build and $cli.

# Makes a work folder (in /dev/shm where it can) removed on exit, and enters it.
enter_work_folder() {
  local base=/dev/shm
  [ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
  work=$(mktemp -d "$base/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

# pictures/photoNNN.jpg, $1 copies of a quality-90 JPEG of the plasma picture.
make_bench_photos() {
  "$build/bench/write_bench_pictures" . plasma-3000x2000.ppm >/dev/null
  if command -v cjpeg >/dev/null; then cjpeg -quality 90 plasma-3000x2000.ppm >photo.jpg
  else "$cli" convert plasma-3000x2000.ppm photo.jpg --jpeg-quality 90; fi
  rm plasma-3000x2000.ppm
  mkdir pictures
  for i in $(seq -w 1 "$1"); do cp photo.jpg "pictures/photo$i.jpg"; done
}
