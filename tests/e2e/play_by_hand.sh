#!/usr/bin/env bash
# The real program plays a chart given on its command line: 起動 is pressed
# through the X server, lane keys pressed there are judged, Shift+Esc ends
# the program, and the settings and the key map are written.
source "$(dirname "$0")/common.sh"
STATUS=0
CHART=songs/demo_7key/demo_7key.bms
[ -f "$WORK/$CHART" ] || { echo "SKIP: no demo chart"; exit $SKIP; }

start_app "$WORK/$CHART"
MENU=$(wait_window "kelvtorvix startup menu")
[ -n "${KVT_E2E_SHOTS:-}" ] && xwd -id "$MENU" -silent > "$KVT_E2E_SHOTS/menu.xwd"
click "$MENU" 70 102   # 起動
wait_log "playloop start"
GAME=$(wait_window "^kelvtorvix$")
xdotool windowfocus "$GAME"
sleep 1.5
# The judge counters of the default skin, PERFECT to BAD: only pressed keys
# raise them (a miss is POOR).
shot() { xwd -id "$GAME" -silent | convert xwd:- -crop 150x85+355+180 +repage rgb:- | md5sum; }
BEFORE=$(shot)
for _ in $(seq 1 12); do
  for k in z s x d c f v space; do xdotool keydown "$k"; done
  sleep 0.06
  for k in z s x d c f v space; do xdotool keyup "$k"; done
  sleep 0.06
done
AFTER=$(shot)
[ -n "${KVT_E2E_SHOTS:-}" ] && xwd -id "$GAME" -silent > "$KVT_E2E_SHOTS/play.xwd"
if [ "$BEFORE" = "$AFTER" ]; then
  echo "FAIL: the lane keys judged nothing"
  exit 1
fi
shift_escape
wait_exit
grep -qF "[ExitApp]" "$LOG" || { echo "FAIL: no exit procedure in the log"; exit 1; }
[ "$(stat -c %s "$WORK/_kvtfiles/kvt_keycnf.dat")" = 802 ] || { echo "FAIL: key map not written"; exit 1; }
# The default map: Z (44) is player 1's key 1.
[ "$(byte_at "$WORK/_kvtfiles/kvt_keycnf.dat" 88)" = 11 ] || { echo "FAIL: key map contents"; exit 1; }
grep -q "^\[Setting\]" "$WORK/_kvtfiles/kvt_conf.ini" || { echo "FAIL: settings not written"; exit 1; }
[ "$STATUS" = 0 ] || { echo "FAIL: exit status $STATUS"; cat "$WORK/stdout.txt"; exit 1; }
echo "PASS"
