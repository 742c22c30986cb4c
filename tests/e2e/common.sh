# Shared by the end-to-end tests: a private X server, a copy of the program
# with its data in a temporary folder (the program writes its settings
# beside itself), and small waiting helpers.
set -euo pipefail

SKIP=77
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit $SKIP; }
command -v xdotool >/dev/null || { echo "SKIP: xdotool is not installed"; exit $SKIP; }

EXE=$1
BUILD=$(dirname "$EXE")
WORK=$(mktemp -d /tmp/kvt_e2e.XXXXXX)
APP_PID=
XVFB_PID=

cleanup() {
  # The program ends before its X server goes; one that does not end on
  # its own is killed.
  if [ -n "$APP_PID" ]; then
    kill "$APP_PID" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$APP_PID" 2>/dev/null || true
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${KVT_E2E_KEEP:-}" ] && cp "$LOG" /tmp/kvt_e2e_last.log; rm -rf "$WORK"
}
trap cleanup EXIT

# A hard link keeps the program's folder the copy's (it is found from
# /proc/self/exe); the data is copied whole.
ln "$EXE" "$WORK/kelvtorvix" 2>/dev/null || cp "$EXE" "$WORK/kelvtorvix"
cp -r "$BUILD/_kvtfiles" "$WORK/_kvtfiles"
[ -d "$BUILD/songs" ] && cp -r "$BUILD/songs" "$WORK/songs"
# What earlier runs of the build's program left there goes: every test starts
# from the data a fresh build has.
rm -f "$WORK/_kvtfiles/kvt_keycnf.dat" "$WORK/_kvtfiles/kvt_conf.ini" "$WORK/_kvtfiles/debug.txt" \
  "$WORK/_kvtfiles/lastplay.txt" "$WORK/_kvtfiles/jukelist/"* "$WORK/_kvtfiles/courselist/"*
rm -rf "$WORK/_kvtfiles/ro_score"
LOG=$WORK/_kvtfiles/debug.txt

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
XVFB_PID=$!
read -r -t 20 DISP <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$DISP
export SDL_AUDIODRIVER=dummy
unset KVT_HEADLESS SDL_VIDEODRIVER
# The sanitizer build: SDL unloads the X extension libraries it opened
# itself at exit, and what they kept can no longer be named or suppressed;
# the leak check of the program's own code is the unit tests'. Address and
# undefined-behaviour checks stay on.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

start_app() {
  "$WORK/kelvtorvix" "$@" >"$WORK/stdout.txt" 2>&1 &
  APP_PID=$!
  close_mixer_box &
}

# A machine without a sound card has no mixer, and the start says so in a
# box; the tests close it with a click on its button (a key would reach the
# game too), and go on.
close_mixer_box() {
  local id
  for _ in $(seq 1 900); do
    kill -0 "$APP_PID" 2>/dev/null || return 0
    id=$(xdotool search --onlyvisible --name "^can't open mixer$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" && [ -n "${WIDTH:-}" ] || continue
      xdotool mousemove --window "$id" $((WIDTH - 45)) $((HEIGHT - 17)) click 1 2>/dev/null || true
    fi
    sleep 0.2
  done
}

# wait_window NAME: prints the id of the first window whose name matches.
wait_window() {
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "FAIL: no window named $1" >&2
  return 1
}

wait_log() {
  for _ in $(seq 1 600); do
    grep -qF -- "$1" "$LOG" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: the debug log never said: $1" >&2
  tail -20 "$LOG" >&2 || true
  return 1
}

click() {  # click WINDOW X Y
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.1
  xdotool click 1
}

wait_exit() {
  for _ in $(seq 1 150); do
    kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID" || STATUS=$?; APP_PID=; return 0; }
    sleep 0.1
  done
  echo "FAIL: the program did not end" >&2
  return 1
}

# A key held for a moment, as a hand presses it: the input layer compares
# whole key states once per pump pass, so a tap shorter than a frame is
# never seen.
press() {
  xdotool keydown "$1"
  sleep "${2:-0.06}"
  xdotool keyup "$1"
}

shift_escape() {  # Shift held before Esc, as a player presses them
  xdotool keydown Shift_L
  sleep 0.2
  press Escape 0.2
  sleep 0.1
  xdotool keyup Shift_L
}

# Byte at offset of a file, in decimal.
byte_at() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
