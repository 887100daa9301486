#!/usr/bin/env bash
# End-to-end run of the image editor under a virtual X server, as a user drives it:
# `lumora FILE.jpg`, F8 opens "Lumora Image Editor" with the picture, Image > Rotate >
# "90 Degrees CW", the selector tool draws a rectangle, Image > "Crop", Filters >
# "Sharpen..." (OK), Undo, "Sharpen..." again, Save As a PNG. The saved picture must hold
# exactly the pixels that
#   lumora-cli convert FILE.jpg OUT.png --rotate 90 --crop X,Y,W,H --filter sharpen
# writes, X,Y being where the drag started on the picture. Screenshots of each step.
# Usage: editor_e2e.sh LUMORA_BINARY LUMORA_CLI SAMPLES_DIR [SHOT_DIR]
set -euo pipefail
lumora=$1
cli=$2
samples=$3
shots=${4:-/tmp/lumora-editor-shots}
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit 77; }
command -v import >/dev/null || { echo "SKIP: ImageMagick (import, compare) is not installed"; exit 77; }
# A build without the editor window has nothing to drive.
# (Qt keeps the caption as UTF-16.)
caption16=$(printf 'Lumora Image Editor' | sed 's/./&\\x00/g')
LC_ALL=C grep -qaP "$caption16" "$lumora" || { echo "SKIP: this lumora has no image editor window yet"; exit 77; }

source "$(dirname "$0")/x_session.sh"
x_session
pics=$HOME/pics
mkdir -p "$pics" "$shots"
# A detailed picture (the test chart) as a JPEG: every crop offset gives other pixels.
"$cli" convert "$samples/testchart_24bit.bmp" "$pics/chart.jpg"

# A command that fails without a message of ours says where it was.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR

"$lumora" "$pics/chart.jpg" & pid=$!
wait_for 'xdotool search --name "^Lumora 7.8" >/dev/null 2>&1' || fail "main window did not appear"
win=$(xdotool search --name "^Lumora 7.8" | head -1)
xdotool windowfocus --sync "$win" || true; sleep 1
shot main_window

# F8: the file the command line named (selected in the list) opens in the editor.
xdotool key --window "$win" F8
wait_for 'xdotool search --name "^Lumora Image Editor$" >/dev/null 2>&1' || fail "F8 did not open the editor"
ed=$(xdotool search --name "^Lumora Image Editor$" | head -1)
sleep 1
shot editor_opened

# Menus are walked with the keyboard: Alt puts the menu bar in keyboard mode on "File";
# Right moves along the bar (File, Edit, Image, Filters, Help), Down opens a menu on its
# first item and moves down, Right opens a submenu on its first item.
# Without a window manager nobody gives the focus back when a dialog closes: each step
# focuses the editor first.
focus_editor() { focus "$ed"; }
menu() {
  focus_editor
  xdotool key --window "$ed" alt; sleep 0.4
  for k in "$@"; do xdotool key --window "$ed" "$k"; sleep 0.4; done
}
# Image > Rotate > "90 Degrees CW" (after "180 Degrees").
menu Right Right Down Right Down Return
sleep 1
shot rotated

# Where the turned picture's top-left pixel is in the editor window: its first 8 x 8
# pixels, searched for in the window's top-left corner.
# (On a loaded machine the turn may take a while to be painted: the search is repeated.)
"$cli" convert "$pics/chart.jpg" "$root/needle.png" --rotate 90 --crop 0,0,8,8
find_origin() {
  import -window "$ed" "$root/window.png"
  convert "$root/window.png" -crop 160x200+0+0 +repage "$root/corner.png"
  found=$(compare -metric AE -subimage-search "$root/corner.png" "$root/needle.png" null: 2>&1 || true)
  origin=${found##*@ }
  ox=${origin%,*}; oy=${origin#*,}
  [[ "$ox" =~ ^[0-9]+$ && "$oy" =~ ^[0-9]+$ ]]
}
wait_for find_origin || fail "the turned picture is not in the editor ($found)"
echo "picture at $ox,$oy in the editor window"

# The selector tool: the sixth control of the tool bar (auto size, tile, a separator,
# pointer, zoom, selector) just above the picture; then a drag over the picture.
xdotool mousemove --window "$ed" 158 $((oy - 20)) click 1; sleep 0.5
x0=$((ox + 30)); y0=$((oy + 40)); x1=$((ox + 120)); y1=$((oy + 150))
xdotool mousemove --window "$ed" "$x0" "$y0" mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove --window "$ed" $((x0 + (x1 - x0) * step / 5)) $((y0 + (y1 - y0) * step / 5)); sleep 0.1
done
xdotool mouseup 1; sleep 0.5
shot selected
# Image > "Crop" (after the Rotate submenu).
menu Right Right Down Down Return
sleep 1
shot cropped
# Filters > Sharpen... (OK), Undo, Sharpen... again.
sharpen() {
  # Filters > "Sharpen..." (after Color, BCG, red eye, greyscale and negative).
  menu Right Right Right Down Down Down Down Down Down Return
  wait_for 'xdotool search --name "Sharpen" >/dev/null 2>&1' || fail "no Sharpen dialog"
  shot "sharpen_dialog_$1"
  # OK (Return). With no window manager the dialog may come up after its Return was sent,
  # or without the focus: Return is sent again while the dialog stays open.
  for _ in 1 2 3; do
    xdotool key Return
    wait_for '! xdotool search --onlyvisible --name "Sharpen" >/dev/null 2>&1' 20 && break
  done
  xdotool search --onlyvisible --name "Sharpen" >/dev/null 2>&1 && fail "the Sharpen dialog stayed open"
  sleep 1
}
sharpen 1
focus_editor; xdotool key --window "$ed" ctrl+z; sleep 1
shot undone
sharpen 2
shot sharpened

# Save As a PNG (Ctrl+S would write over the opened JPEG), named in the dialog, which
# opens on the picture's folder: a short name gives a busy machine few keys to repeat
# (a key whose release comes late repeats). Tried again where nothing was saved: a
# dialog a repeated key led astray is closed first.
saved=$pics/edited.png
save_as() {
  focus_editor; xdotool key --window "$ed" ctrl+shift+s
  save_dialog=
  wait_for 'save_dialog=$(xdotool search --onlyvisible --name "^Lumora Save File$" 2>/dev/null | head -1); [ -n "$save_dialog" ]' ||
    fail "no save dialog"
  shot save_dialog
  focus "$save_dialog"
  xdotool key --window "$save_dialog" ctrl+a
  xdotool type --window "$save_dialog" --delay 20 "edited.png"
  # (The dialog closes on the press: the release may then find no window.)
  xdotool key --window "$save_dialog" Return 2>/dev/null || true
  wait_for '[ -s "$saved" ]' 20
}
for attempt in 1 2 3; do
  save_as && break
  echo "attempt $attempt saved nothing (in the folder: $(ls "$pics" | tr '\n' ' ')); the windows shown:"
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    echo "  \"$name\""
    case "$name" in "Lumora 7.8"* | "Lumora Image Editor") ;; *) xdotool key --window "$w" Escape 2>/dev/null || true ;; esac
  done
  sleep 1
done
[ -s "$saved" ] || fail "nothing was saved (in the folder: $(ls "$pics" | tr '\n' ' '))"
sleep 1
shot saved

# The same steps through lumora-cli, the crop at the drag's start: the pictures must be
# equal pixel for pixel (compared as binary PPM files that lumora-cli writes).
"$cli" convert "$saved" "$root/edited.ppm"
info=$("$cli" info "$saved")
[[ "$info" == *"Portable Network Graphics"* ]] || fail "the saved file is not a PNG: $info"
size=$(sed -n 's/.*, \([0-9]*\)x\([0-9]*\)x.*/\1 \2/p' <<<"$info")
read -r w h <<<"$size"
echo "the editor saved a ${w}x${h} picture"
x=$((x0 - ox)); y=$((y0 - oy))
"$cli" convert "$pics/chart.jpg" "$root/cli.ppm" --rotate 90 --crop "$x,$y,$w,$h" --filter sharpen
cmp -s "$root/cli.ppm" "$root/edited.ppm" ||
  fail "the saved picture is not lumora-cli's --rotate 90 --crop $x,$y,$w,$h --filter sharpen"
echo "the saved picture equals lumora-cli convert --rotate 90 --crop $x,$y,$w,$h --filter sharpen"
echo "screenshots in $shots"
