#!/usr/bin/env bash
# End-to-end run of the file operations under a virtual X server, as a user drives them:
# Del with the confirmation deletes a listed file into the (isolated) Trash, F2 renames
# another, F3 opens "File Search", the tool bar opens "File Manager"; screenshots of each.
# Usage: fileops_e2e.sh LUMORA_BINARY SAMPLES_DIR [SHOT_DIR]
set -euo pipefail
lumora=$1
samples=$2
shots=${3:-/tmp/lumora-fileops-shots}
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }

source "$(dirname "$0")/x_session.sh"
x_session
pics=$HOME/pics
mkdir -p "$pics" "$HOME/incoming" "$shots"
n=0
for f in "$samples"/*.png "$samples"/*.bmp "$samples"/*.jpg; do
  [ -f "$f" ] || continue
  cp "$f" "$pics/"; n=$((n + 1)); [ $n -ge 4 ] && break
done
cp "$(ls "$pics"/* | tail -1)" "$HOME/incoming/scan.${f##*.}"
mkdir -p "$XDG_CONFIG_HOME/Halvane"
printf 'SourceDir=%s\n' "$HOME/incoming" > "$XDG_CONFIG_HOME/Halvane/LumoraTrial.ini"
first=$(ls "$pics" | sort -f | head -1)
second=$(ls "$pics" | sort -f | sed -n 2p)

"$lumora" "$pics/$first" & pid=$!
wait_for 'xdotool search --name "^Lumora 7.8" >/dev/null 2>&1' || fail "main window did not appear"
win=$(xdotool search --name "^Lumora 7.8" | head -1)
xdotool windowfocus --sync "$win" || true; sleep 1
import -window root "$shots/main_window.png"

# Del with confirmation: the question box takes Y (Yes); the file lands in the Trash.
xdotool key --window "$win" Delete; sleep 1
import -window root "$shots/delete_question.png"
xdotool key y; sleep 1
wait_for '[ -f "$XDG_DATA_HOME/Trash/files/$first" ]' || fail "$first is not in the Trash"
[ -f "$XDG_DATA_HOME/Trash/info/$first.trashinfo" ] || fail "no .trashinfo for $first"
[ ! -e "$pics/$first" ] || fail "$first is still in the folder"
echo "deleted $first into $XDG_DATA_HOME/Trash"

# The neighbour is selected now ($second): F2 renames it.
xdotool key --window "$win" F2; sleep 1
import -window root "$shots/rename_dialog.png"
xdotool key ctrl+a; xdotool type --delay 20 "renamed-${second}"; xdotool key Return; sleep 1
wait_for '[ -f "$pics/renamed-$second" ]' || fail "$second was not renamed"
echo "renamed $second to renamed-$second"

# F3: the search window, searching the home folder's drive for the pictures.
xdotool key --window "$win" F3
wait_for 'xdotool search --name "^File Search$" >/dev/null 2>&1' || fail "no File Search window"
search=$(xdotool search --name "^File Search$" | head -1)
xdotool windowfocus --sync "$search" || true; sleep 0.5
xdotool key Return; sleep 4; xdotool key Escape; sleep 1
import -window root "$shots/file_search.png"
xdotool windowclose "$search" 2>/dev/null || xdotool key --window "$search" alt+F4
sleep 0.5

# The File Manager from the tool bar button (the ninth control of the bar).
xdotool windowfocus --sync "$win" || true
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" 165 40 click 1
wait_for 'xdotool search --name "incoming" >/dev/null 2>&1' || fail "no File Manager window"
manager=$(xdotool search --name "incoming" | head -1)
xdotool mousemove --window "$manager" 37 184 click 1; sleep 1  # select scan.* in its list: Auto Preview shows it
import -window root "$shots/file_manager.png"
echo "screenshots in $shots"
kill $pid
