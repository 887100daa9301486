#!/usr/bin/env bash
# The shell's open under a virtual X server: with lumora running and made the handler of
# PNG and BMP files in an isolated XDG home, "gio open FILE" (and a plain "lumora FILE")
# hands the file to the running window; the later start ends with 0 and no second window
# appears. Screenshots before and after.
# Usage: open_request_e2e.sh LUMORA_BINARY SAMPLES_DIR [SHOT_DIR]
set -euo pipefail
lumora=$1
samples=$2
shots=${3:-/tmp/lumora-open-shots}
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }
command -v gio >/dev/null || { echo "SKIP: gio is not installed"; exit 77; }

source "$(dirname "$0")/x_session.sh"
x_session
mkdir -p "$HOME/pics" "$XDG_DATA_HOME/applications" "$shots"
cp "$samples/gradient_24bit.bmp" "$HOME/pics/first.bmp"
cp "$samples/sample-alpha-gamma.png" "$HOME/pics/second \"pic\" \$(x).png"
cp "$samples/testchart_24bit.bmp" "$HOME/pics/-third.bmp"
cat > "$XDG_DATA_HOME/applications/lumora.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Lumora
Exec="$lumora" %f
Terminal=false
MimeType=image/png;image/bmp;
ENTRY
printf '[Default Applications]\nimage/png=lumora.desktop;\nimage/bmp=lumora.desktop;\n' > "$XDG_CONFIG_HOME/mimeapps.list"

"$lumora" "$HOME/pics/first.bmp" & pid=$!
windows() { xdotool search --name "^Lumora 7.8" 2>/dev/null | wc -l; }
# (anchored: this script's own command line names the program too)
others() { pgrep -f -- "^$lumora" | grep -vx "$pid" | wc -l; }
wait_for '[ "$(windows)" -ge 1 ]' || fail "main window did not appear"
wait_for '[ -S "$XDG_RUNTIME_DIR/lumora.sock" ]' || fail "no socket"
[ "$(stat -c %a "$XDG_RUNTIME_DIR/lumora.sock")" = 700 ] || [ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] ||
  fail "socket is not owner-only"
sleep 1
import -window root "$shots/before.png"

gio open "$HOME/pics/second \"pic\" \$(x).png" || fail "gio open failed"
wait_for '[ "$(others)" -eq 0 ]' || fail "the start by gio did not end"
sleep 1
[ "$(windows)" -eq 1 ] || fail "a second window appeared"
import -window root "$shots/after_gio_open.png"

timeout 20 "$lumora" "$HOME/pics/-third.bmp" || fail "the later start did not end with 0"
sleep 1
[ "$(windows)" -eq 1 ] || fail "a second window appeared"
kill -0 "$pid" || fail "the first program ended"
import -window root "$shots/after_second_start.png"
echo "PASS"
