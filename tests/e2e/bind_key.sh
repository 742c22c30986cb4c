#!/usr/bin/env bash
# A key bound in the key configuration window through the X server is
# found in kvt_keycnf.dat after 設定完了, and the game then starts and ends.
source "$(dirname "$0")/common.sh"
STATUS=0
start_app
MENU=$(wait_window "kelvtorvix startup menu")
click "$MENU" 395 92    # キーコンフィグ
KEYCNF=$(wait_window "^KeyConfig$")
xdotool windowfocus "$KEYCNF"
sleep 0.5
press q                  # scan code 16, bound to the selected 11
sleep 0.5
click "$KEYCNF" 44 88    # player 1 key 2's marker selects 12
sleep 0.3
xdotool windowfocus "$KEYCNF"
press w                  # scan code 17 to 12
sleep 0.5
[ -n "${KVT_E2E_SHOTS:-}" ] && xwd -id "$KEYCNF" -silent > "$KVT_E2E_SHOTS/keyconfig.xwd"
click "$KEYCNF" 356 379  # 設定完了
for _ in $(seq 1 50); do [ -f "$WORK/_kvtfiles/kvt_keycnf.dat" ] && break; sleep 0.1; done
F=$WORK/_kvtfiles/kvt_keycnf.dat
[ "$(stat -c %s "$F")" = 802 ] || { echo "FAIL: no 802-byte key map after 設定完了"; exit 1; }
[ "$(byte_at "$F" 32)" = 11 ] || { echo "FAIL: Q is not bound to 11 ($(byte_at "$F" 32))"; exit 1; }
[ "$(byte_at "$F" 34)" = 12 ] || { echo "FAIL: W is not bound to 12 ($(byte_at "$F" 34))"; exit 1; }
[ "$(byte_at "$F" 88)" = 11 ] || { echo "FAIL: Z lost its default binding"; exit 1; }
click "$MENU" 70 102     # 起動
wait_log "Loading default skin..."
GAME=$(wait_window "^kelvtorvix$")
xdotool windowfocus "$GAME"
sleep 0.5
shift_escape
wait_exit
[ "$(byte_at "$F" 32)" = 11 ] || { echo "FAIL: the exit lost the binding"; exit 1; }
[ "$STATUS" = 0 ] || { echo "FAIL: exit status $STATUS"; cat "$WORK/stdout.txt"; exit 1; }
echo "PASS"
