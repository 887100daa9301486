#!/usr/bin/env bash
# End-to-end run of the album maker under a virtual X server, as a user drives it:
# `lumora a.jpg` lists a folder of four pictures, Tools > LumoAlbums opens "Lumora
# LumoAlbum Maker", Edit > "Import All Files" (Ctrl+I) takes the four, Insert captions the first
# ("Beach at dawn", keypad Enter), Ctrl+R turns the second a quarter clockwise, Ctrl+S saves the
# album (the save dialog), Ctrl+N empties it, Ctrl+O opens the file again, and Ctrl+P
# builds the pages and shows the print preview (captions and frames on, as the stored
# Frame Setup values say). The saved file must hold the caption and
# the turn where the album file puts them. Screenshots of each step.
# Usage: album_e2e.sh LUMORA_BINARY LUMORA_CLI SAMPLES_DIR [SHOT_DIR]
set -euo pipefail
lumora=$1
cli=$2
samples=$3
shots=${4:-/tmp/lumora-album-shots}
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }
command -v import >/dev/null || { echo "SKIP: ImageMagick (import) is not installed"; exit 77; }

source "$(dirname "$0")/x_session.sh"
# The server repeats no keys: on a busy machine xdotool's release can come late, and a
# held Return repeated into the new window acted on it.
x_session -ardelay 60000
pics=$HOME/pics
mkdir -p "$pics" "$shots"
"$cli" convert "$samples/testchart_24bit.bmp" "$pics/a_chart.jpg"
"$cli" convert "$samples/gradient_24bit.bmp" "$pics/b_gradient.png"
"$cli" convert "$samples/sample-photo.jpg" "$pics/c_photo.jpg"
"$cli" convert "$samples/palette_8bit.bmp" "$pics/d_palette.png"
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
keys() {
  local win=$1
  shift
  focus "$win"
  for k in "$@"; do xdotool key --window "$win" "$k"; sleep 0.7; done
}

# Frame Setup's stored values seed the maker: captions from the entries, under the pictures.
mkdir -p "$XDG_CONFIG_HOME/Halvane"
printf 'PACaption=2\nPAFrames=1\n' >"$XDG_CONFIG_HOME/Halvane/LumoraTrial.ini"

"$lumora" "$pics/a_chart.jpg" & pid=$!
wait_for 'xdotool search --name "^Lumora 7.8" >/dev/null 2>&1' || fail "main window did not appear"
main=$(xdotool search --name "^Lumora 7.8" | head -1)
sleep 1.5

# Tools (File, Edit, View, Bookmarks, Tools) > LumoAlbums (after LumoMover, LumoSearch, LumoEditor).
keys "$main" alt Right Right Right Right Down Down Down Down Return
wait_for 'xdotool search --name "^Lumora LumoAlbum Maker$" >/dev/null 2>&1' || fail "Tools > LumoAlbums opened no album maker"
maker=$(xdotool search --name "^Lumora LumoAlbum Maker$" | head -1)
xdotool windowsize "$maker" 640 420; xdotool windowmove "$maker" 300 120
sleep 0.5

# Edit > Import All Files (Ctrl+I).
keys "$maker" ctrl+i
sleep 0.8
# The first row: Insert opens its caption editor; Enter stores.
keys "$maker" Home Insert
sleep 1
xdotool type --window "$maker" --delay 60 "Beach at dawn"; sleep 0.5
# Enter on the keypad: right after xdotool types, its Return key is now and then lost
# (xdotool remaps keys to type them), a keypad Enter always arrives.
xdotool key --window "$maker" KP_Enter; sleep 0.7
# The second row: a quarter turn clockwise.
keys "$maker" Down ctrl+r
shot albums-maker

# Ctrl+S: the album has no file yet, so the save dialog asks for one.
keys "$maker" ctrl+s
wait_for 'xdotool search --name "^Lumora Save Album$" >/dev/null 2>&1' || fail "no save dialog"
shot albums-save-dialog
# It starts in the home folder (a short name types safely past the dialog's completer).
xdotool key ctrl+a; xdotool type --delay 40 "trip.alb"; sleep 0.3; xdotool key KP_Enter
wait_for '[ -s "$HOME/trip.alb" ]' || fail "the album was not saved"

# The file: a 67-byte header, "7.80" in the version block, then one line per entry,
# each starting with its rotation byte.
size=$(stat -c %s "$HOME/trip.alb")
[ "$(head -c 3 "$HOME/trip.alb")" = "  3" ] || fail "the header does not start with the rows"
[ "$(dd if="$HOME/trip.alb" bs=1 skip=67 count=4 2>/dev/null)" = "7.80" ] || fail "no version block"
# The rotation byte of each line: the first byte of the data and each byte after CR LF.
turns=$(tail -c +1068 "$HOME/trip.alb" | od -An -tu1 -v |
  awk '{ for (i = 1; i <= NF; i++) b[n++] = $i }
       END { start = 1; for (i = 0; i < n; i++) { if (start) printf "%s ", b[i]; start = (i > 0 && b[i-1] == 13 && b[i] == 10) } }')
[ "$turns" = "0 1 0 0 " ] || fail "the entries' turns are \"$turns\", expected 0 1 0 0"
grep -qaF $'a_chart.jpg\tBeach at dawn\r' "$HOME/trip.alb" || fail "the caption is not in the file"
echo "saved $size bytes with the caption and the turn"

# Ctrl+N empties the album; Ctrl+O opens the saved file again.
keys "$maker" ctrl+n
sleep 0.5
shot albums-new
keys "$maker" ctrl+o
wait_for 'xdotool search --name "^Lumora Open Album$" >/dev/null 2>&1' || fail "no open dialog"
# It starts in the home folder, where the album was saved.
xdotool key ctrl+a; xdotool type --delay 40 "trip.alb"; sleep 0.3; xdotool key KP_Enter
sleep 1.5
shot albums-reopened

# Ctrl+P: the pages are built and the preview opens.
keys "$maker" ctrl+p
wait_for 'xdotool search --onlyvisible --name "^Preview Form$" >/dev/null 2>&1' || fail "no print preview"
sleep 2
shot albums-preview
xdotool key Escape
wait_for '! xdotool search --onlyvisible --name "^Preview Form$" >/dev/null 2>&1' || fail "the preview stayed open"
echo "screenshots in $shots"
