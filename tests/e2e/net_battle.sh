#!/usr/bin/env bash
# A network battle of two real programs on one X server, on 127.0.0.1 only:
# one hosts through サーバー起動, the other joins through 接続, both decide
# the same short chart by keys, load, start together, play, and end together;
# the status overlay shows both players.
source "$(dirname "$0")/common.sh"
STATUS=0

# A port of its own in the dynamic range, picked from the process id so that
# runs side by side do not meet; the address is the loopback one.
PORT=$((50000 + $$ % 10000))
write_conf() {  # write_conf FOLDER NAME
  printf '[NetSetting]\r\nMyName=%s\r\nkvtJoinAddress=127.0.0.1\r\nkvtPort=%s\r\n' "$2" "$PORT" \
    > "$1/_kvtfiles/kvt_conf.ini"
}
# One short chart alone in the search folder: 240 BPM, four measures.
make_chart() {
  rm -rf "$1/songs"
  mkdir -p "$1/songs/e2e"
  {
    printf '#PLAYER 1\r\n#GENRE E2E\r\n#TITLE Short Run\r\n#ARTIST e2e\r\n'
    printf '#BPM 240\r\n#PLAYLEVEL 1\r\n#RANK 2\r\n'
    for m in 001 002 003 004; do printf '#%s11:01010101010101010101010101010101\r\n' "$m"; done
  } > "$1/songs/e2e/short.bms"
}

# The joiner runs from a second copy of the program and its data.
WORK2=$(mktemp -d /tmp/kvt_e2e.XXXXXX)
JOIN_PID=
ln "$WORK/kelvtorvix" "$WORK2/kelvtorvix" 2>/dev/null || cp "$WORK/kelvtorvix" "$WORK2/kelvtorvix"
cp -r "$WORK/_kvtfiles" "$WORK2/_kvtfiles"
LOG2=$WORK2/_kvtfiles/debug.txt
make_chart "$WORK"; make_chart "$WORK2"
write_conf "$WORK" Hoster; write_conf "$WORK2" Joiner

cleanup2() {
  if [ -n "$JOIN_PID" ]; then
    kill "$JOIN_PID" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$JOIN_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$JOIN_PID" 2>/dev/null || true
  fi
  [ -n "${KVT_E2E_KEEP:-}" ] && cp "$LOG2" /tmp/kvt_e2e_last_join.log
  rm -rf "$WORK2"
  cleanup
}
trap cleanup2 EXIT

count_in() { grep -cF -- "$2" "$1" 2>/dev/null || true; }
# wait_in LOGFILE TEXT [N]: until that log says TEXT N times (default once).
wait_in() {
  for _ in $(seq 1 400); do
    [ "$(count_in "$1" "$2")" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  echo "FAIL: $(basename "$(dirname "$(dirname "$1")")") never said '$2' ${3:-1} times" >&2
  tail -25 "$1" >&2 || true
  exit 1
}
# A window of one process, by its process id.
wait_pid_window() {  # wait_pid_window PID NAME
  local id
  for _ in $(seq 1 600); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "FAIL: process $1 has no window named $2" >&2
  return 1
}

# The host.
start_app
HOST_PID=$APP_PID
MENU=$(wait_pid_window "$HOST_PID" "kelvtorvix startup menu")
sleep 0.5
click "$MENU" 190 92   # サーバー起動
wait_log "Loading default skin..."
GAME=$(wait_pid_window "$HOST_PID" "^kelvtorvix$")

# The joiner: 接続, and the host's player list starts its game.
"$WORK2/kelvtorvix" >"$WORK2/stdout.txt" 2>&1 &
JOIN_PID=$!
( APP_PID=$JOIN_PID; close_mixer_box ) &
MENU2=$(wait_pid_window "$JOIN_PID" "kelvtorvix startup menu")
sleep 0.5
click "$MENU2" 285 92  # 接続
wait_in "$LOG2" "Receive: [Init] users:2"
wait_in "$LOG2" "Loading default skin..."
GAME2=$(wait_pid_window "$JOIN_PID" "^kelvtorvix$")
wait_in "$LOG" "joinplayer : 1,"
sleep 1.5

# keys_to WINDOW KEY...: each key pressed while that window has the focus.
keys_to() {
  local w=$1; shift
  xdotool windowfocus "$w"
  sleep 0.3
  for k in "$@"; do press "$k" 0.1; sleep 0.8; done
}
# snap NAME: the screen kept, when shots are asked for.
snap() {
  [ -n "${KVT_E2E_SHOTS:-}" ] || return 0
  xwd -root -silent > "$KVT_E2E_SHOTS/$1_root.xwd" || true
}
# Each opens the list and decides its one chart.
snap select
keys_to "$GAME" Return
keys_to "$GAME2" Return
snap list
keys_to "$GAME" Return
keys_to "$GAME2" Return
snap decided
wait_in "$LOG" "Send [SONG READY] Command"
wait_in "$LOG2" "Receive [READY] Command"
wait_in "$LOG" "Send [SONGSTART] Command"
wait_in "$LOG2" "Receive [STARTSONG] Command"
wait_in "$LOG" "playloop start"
wait_in "$LOG2" "playloop start"
sleep 2
# Both players' progress reaches the other.
wait_in "$LOG" "NETusr[1]"
wait_in "$LOG2" "NETusr[0]"
SHOTS=${KVT_E2E_SHOTS:-$WORK}
# The windows lie over each other and the server keeps no hidden pixels:
# each is raised before it is taken.
xdotool windowraise "$GAME"; sleep 0.3
xwd -id "$GAME" -silent > "$SHOTS/net_host.xwd"
xdotool windowraise "$GAME2"; sleep 0.3
xwd -id "$GAME2" -silent > "$SHOTS/net_join.xwd"
wait_in "$LOG" "playloop end"
wait_in "$LOG2" "playloop end"
wait_in "$LOG" "Send [ALL-END] Command"
wait_in "$LOG2" "Receive [ALL-END] Command"
grep -qF "Player is out" "$LOG" "$LOG2" && { echo "FAIL: a player left during the round"; exit 1; }

# Both end: Shift+Esc in each window.
xdotool windowfocus "$GAME2"; sleep 0.5; shift_escape
for _ in $(seq 1 150); do kill -0 "$JOIN_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$JOIN_PID" 2>/dev/null && { echo "FAIL: the joiner did not end"; exit 1; }
JSTATUS=0; wait "$JOIN_PID" || JSTATUS=$?; JOIN_PID=
xdotool windowfocus "$GAME"; sleep 0.5; shift_escape
wait_exit
grep -qF "[ExitApp]" "$LOG" || { echo "FAIL: no exit procedure in the host's log"; exit 1; }
grep -qF "[ExitApp]" "$LOG2" || { echo "FAIL: no exit procedure in the joiner's log"; exit 1; }
[ "$STATUS" = 0 ] || { echo "FAIL: host exit status $STATUS"; cat "$WORK/stdout.txt"; exit 1; }
[ "$JSTATUS" = 0 ] || { echo "FAIL: joiner exit status $JSTATUS"; cat "$WORK2/stdout.txt"; exit 1; }
echo "PASS"
