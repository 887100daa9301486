# Helpers for the end-to-end scripts that drive the program under a virtual X server with
# xdotool; sourced after $shots is set. No window manager runs there: nobody moves the
# focus, so each step gives it to its window first.

# Stops the run with a screenshot of the screen as it was.
fail() { echo "FAIL: $*"; import -window root "$shots/failure.png" || true; exit 1; }
# Waits up to a minute for a condition: a loaded machine may take many seconds to start a
# Qt program.
wait_for() { for _ in $(seq 300); do eval "$1" && return 0; sleep 0.2; done; return 1; }
# A screenshot of the whole screen as $shots/NAME.png.
shot() { sleep 0.7; import -window root "$shots/$1.png" || echo "(no screenshot $1)"; }
# Gives the keyboard focus to window $1 and waits until the server says it has it.
focus() {
  for _ in $(seq 50); do
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && break
    sleep 0.2
  done
  sleep 0.3
}
