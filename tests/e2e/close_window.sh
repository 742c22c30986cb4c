#!/usr/bin/env bash
# The game window started from the menu takes the mouse and typed keys
# without harm, and a close request ends the program through the exit
# procedure exactly once.
source "$(dirname "$0")/common.sh"
STATUS=0
start_app
MENU=$(wait_window "kelvtorvix startup menu")
click "$MENU" 70 102   # 起動
wait_log "Loading default skin"
sleep 0.5
GAME=$(wait_window "^kelvtorvix$")
xdotool windowfocus "$GAME"
sleep 0.5
# Full screen: the cursor held off the centre steps the list; clicks are
# Enter and Left; characters reach no text entry on this screen.
xdotool mousemove --window "$GAME" 512 500
sleep 0.2
xdotool click 3
xdotool type --delay 50 "abc"
press BackSpace
sleep 0.5
kill -0 "$APP_PID" || { echo "FAIL: the program ended on mouse or typing"; cat "$WORK/stdout.txt"; exit 1; }
# A close request (SDL turns the signal into its quit event).
kill -TERM "$APP_PID"
wait_exit
[ "$(grep -cF "[ExitApp]" "$LOG")" = 1 ] || { echo "FAIL: the exit procedure ran $(grep -cF "[ExitApp]" "$LOG") times"; exit 1; }
grep -q "^\[Setting\]" "$WORK/_kvtfiles/kvt_conf.ini" || { echo "FAIL: settings not written"; exit 1; }
[ "$STATUS" = 0 ] || { echo "FAIL: exit status $STATUS"; cat "$WORK/stdout.txt"; exit 1; }
echo "PASS"
