#!/usr/bin/env bash
# The whole offline game through the X server: 起動, the list of jukebox
# lists, the song list, a chart decided and played by keys with its play
# recorded, the result screen, a name entered into the ranking, back to the
# song list; then the recorded play is watched from the select screen.
source "$(dirname "$0")/common.sh"
STATUS=0

# One short chart of its own, alone in the search folder, so that the list
# and the cursor are known: 240 BPM, a note on lane 1 (Z) every 16th for
# four measures, so that steady presses are judged.
rm -rf "$WORK/songs"
mkdir -p "$WORK/songs/e2e"
{
  printf '#PLAYER 1\r\n#GENRE E2E\r\n#TITLE Short Run\r\n#ARTIST e2e\r\n'
  printf '#BPM 240\r\n#PLAYLEVEL 1\r\n#RANK 2\r\n'
  for m in 001 002 003 004; do printf '#%s11:01010101010101010101010101010101\r\n' "$m"; done
} > "$WORK/songs/e2e/short.bms"

# count_log TEXT: how often the debug log says TEXT.
count_log() { grep -cF -- "$1" "$LOG" 2>/dev/null || true; }
# wait_count TEXT N: until the log says TEXT N times.
wait_count() {
  for _ in $(seq 1 400); do
    [ "$(count_log "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the debug log said '$1' fewer than $2 times" >&2
  tail -20 "$LOG" >&2 || true
  exit 1
}

start_app
MENU=$(wait_window "kelvtorvix startup menu")
click "$MENU" 70 102   # 起動
wait_log "Loading default skin..."
GAME=$(wait_window "^kelvtorvix$")
xdotool windowfocus "$GAME"
sleep 1.5
press Return 0.1       # the jukebox list "songs": its one chart
sleep 1
press F6 0.1           # replay option: watch
sleep 0.3
press F6 0.1           # replay option: record
sleep 0.3
press Return 0.1       # decide the chart
wait_count "playloop start" 1
for _ in $(seq 1 60); do press z 0.06; sleep 0.06; done
wait_count "playloop end" 1
sleep 4                # the result screen counts up
press z 0.1            # a lane key leaves the result screen
sleep 1.5
# The offered name (and the key that left the result) goes first.
for _ in $(seq 1 10); do press BackSpace 0.05; sleep 0.05; done
for k in e 2 e; do press "$k" 0.08; sleep 0.1; done
press Return 0.1       # the name is entered
sleep 1.5

SCORE=$WORK/songs/e2e/short.ksd
RO=$(find "$WORK/_kvtfiles/ro_score" -name 'short.ksd' 2>/dev/null | head -1 || true)
[ -f "$SCORE" ] || SCORE=$RO
[ -f "$SCORE" ] || { echo "FAIL: no score file written"; exit 1; }
[ "$(stat -c %s "$SCORE")" -ge 446 ] || { echo "FAIL: the score file is short"; exit 1; }
[ -n "${KVT_E2E_KEEP:-}" ] && cp "$SCORE" /tmp/kvt_e2e_last.ksd
grep -qai "e2e" "$SCORE" || { echo "FAIL: the entered name is not in the ranking"; exit 1; }
[ -f "$WORK/songs/e2e/short.kpd" ] || { echo "FAIL: the play was not recorded"; exit 1; }
grep -qF "SaveUserRec:" "$LOG" || { echo "FAIL: no record saved"; exit 1; }

# Watch the recorded play.
press F6 0.1           # replay option: off
sleep 0.3
press F6 0.1           # replay option: watch
sleep 0.3
press Return 0.1
wait_count "playloop start" 2
grep -qF "LoadUserRec:" "$LOG" || { echo "FAIL: the record was not loaded"; exit 1; }
wait_count "playloop end" 2
sleep 4
press z 0.1
sleep 1.5
shift_escape
wait_exit
grep -qF "[ExitApp]" "$LOG" || { echo "FAIL: no exit procedure in the log"; exit 1; }
[ "$STATUS" = 0 ] || { echo "FAIL: exit status $STATUS"; cat "$WORK/stdout.txt"; exit 1; }
echo "PASS"
