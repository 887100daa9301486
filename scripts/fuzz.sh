#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build (make fuzz).
#   scripts/fuzz.sh BUILD replay      each target over its regression inputs, once
#   scripts/fuzz.sh BUILD run SECONDS each target for SECONDS, new inputs kept under
#                                     BUILD/fuzz-work/<name> (the committed corpus stays
#                                     as it is), crashes written there as crash-*
# Every run has a malloc limit, so a reader that allocates what the file cannot
# describe stops the run like a crash.
set -euo pipefail

build=${1:?build folder}
mode=${2:?replay or run}
seconds=${3:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
limits=(-malloc_limit_mb=256 -rss_limit_mb=1024)

shopt -s nullglob
fuzzers=("$build"/fuzz/*_fuzzer)
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (run make fuzz first)" >&2
  exit 1
fi

status=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzzer)
  corpus="$here/fuzz/corpus/$name"
  case "$mode" in
    replay)
      inputs=("$corpus"/*)
      if [ ${#inputs[@]} -eq 0 ]; then continue; fi
      if ! "$fuzzer" "${limits[@]}" "${inputs[@]}" >"$build/fuzz/$name.replay.log" 2>&1; then
        echo "FAILED: $name (see $build/fuzz/$name.replay.log)" >&2
        tail -n 30 "$build/fuzz/$name.replay.log" >&2
        status=1
      else
        echo "replayed ${#inputs[@]} inputs: $name"
      fi
      ;;
    run)
      work="$build/fuzz-work/$name"
      mkdir -p "$work"
      echo "== $name: $seconds s"
      if ! "$fuzzer" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
          -artifact_prefix="$work/" "$work" "$corpus" >"$work/run.log" 2>&1; then
        echo "FAILED: $name (see $work/run.log)" >&2
        tail -n 30 "$work/run.log" >&2
        status=1
      fi
      grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/run.log" || true
      ;;
    *)
      echo "unknown mode $mode" >&2
      exit 2
      ;;
  esac
done
exit $status
