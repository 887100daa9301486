# Helpers for the end-to-end runs that drive the program under a virtual X server with
# xdotool. Sourced first; `x_session` then gives the run its own home and its own server.
# No window manager runs there: nobody moves the focus, so each step gives it to its
# window first.

# x_session [XVFB_OPTION...]: a temporary folder $root holding the run's own HOME, XDG
# folders and runtime folder (the single-instance socket lives there, so a lumora running
# elsewhere on this machine never takes this run's start as an open request), and a
# virtual X server of the run's own, 1280x1024, on $DISPLAY. The program in $pid, the
# server and $root end with the script. Skips (77) where Xvfb is missing or cannot start.
x_session() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed (scripts/install-deps.sh)"; exit 77; }
  command -v xauth >/dev/null || { echo "SKIP: xauth is not installed (scripts/install-deps.sh)"; exit 77; }
  root=$(mktemp -d)
  pid=
  x_server=
  trap x_session_end EXIT
  # The suite runs with QT_QPA_PLATFORM=offscreen; these runs need the real server.
  export QT_QPA_PLATFORM=xcb
  export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data XDG_CACHE_HOME=$root/cache
  export XDG_RUNTIME_DIR=$root/run
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The server admits only holders of this run's cookie, kept in $root where no cleaner
  # of /tmp removes it under a running test: another program on this machine that takes
  # the display for its own never joins this one. It never resets (a reset when the last
  # client leaves turns away a program starting at that moment), and it writes its
  # display number once it accepts clients. A number far from the usual ones, tried
  # again where another server has it.
  export XAUTHORITY=$root/Xauthority
  local cookie n
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  touch "$XAUTHORITY"
  for n in $(shuf -i 300-999 -n 10); do
    : >"$root/display"
    xauth -q -f "$XAUTHORITY" add ":$n" . "$cookie"
    Xvfb ":$n" -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp -noreset -screen 0 1280x1024x24 "$@" \
      3>"$root/display" >"$root/xvfb.log" 2>&1 &
    x_server=$!
    wait_for 'grep -qx "[0-9][0-9]*" "$root/display" || ! kill -0 $x_server 2>/dev/null'
    grep -qx "[0-9][0-9]*" "$root/display" && break
    kill "$x_server" 2>/dev/null || true
    wait "$x_server" || true
    x_server=
  done
  if [ -z "$x_server" ]; then
    echo "SKIP: the virtual X server did not start:"
    cat "$root/xvfb.log"
    exit 77
  fi
  export DISPLAY=:$(cat "$root/display")
}

x_session_end() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$x_server" ]; then
    kill "$x_server" 2>/dev/null || true
    wait "$x_server" 2>/dev/null || true
  fi
  rm -rf "$root"
}

# Stops the run with a screenshot of the screen as it was and the server's log.
fail() {
  echo "FAIL: $*"
  if [ -n "${x_server:-}" ] && ! kill -0 "$x_server" 2>/dev/null; then
    echo "(the virtual X server $DISPLAY had ended)"
  else
    import -window root "$shots/failure.png" || true
    # What a screenshot in a CI log cannot show: the windows on the screen and the focus.
    echo "(the windows shown, and the one with the focus:)"
    local w
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null)\""
    done
    echo "  focus: $(xdotool getwindowfocus 2>/dev/null)"
  fi
  echo "(the virtual X server's log:)"
  cat "$root/xvfb.log"
  exit 1
}
# Waits for a condition, up to a minute unless SECONDS says otherwise: a loaded machine
# may take many seconds to start a Qt program.
# wait_for CONDITION [SECONDS]
wait_for() { for _ in $(seq $((${2:-60} * 5))); do eval "$1" && return 0; sleep 0.2; done; return 1; }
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
