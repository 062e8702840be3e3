#!/bin/sh
# instances.sh PREFIX ZOLK_EXE DRIVER_EXE
# A second start without arguments makes the running instance run a cycle and
# exits 0; "/quit" from a second start ends the first; "/setup" from one opens
# the running instance's settings; two "/dir:" folders run side by side; a
# command text longer than the channel holds is cut, not written past it;
# other accounts may only map the block and set the event (not wait on it,
# which would take the running instance's signals); a start beside an instance
# that is ending runs itself once that one has gone.
set -eu
. "$(dirname "$0")/gui-run.sh"
mkdir "$dir/a" "$dir/b"
# No destination: every cycle logs that one line at once.
for f in a b; do
    printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=0\r\n' > "$dir/$f/Zolk.ini"
done
count_lines() { iconv -f cp1251 -t utf-8 "$dir/$1/Zolk.log" 2>/dev/null | grep -c "не определён каталог назначения" || true; }

zolk "/dir:$winedir\\a"
first=$zolk_pid
driver wait-zolk 1 >/dev/null || fail "no main window"
[ "$(count_lines a)" = 0 ] || fail "a cycle ran before the second start"

zolk_wait "/dir:$winedir\\a"
[ "$code" = 0 ] || fail "second start: exit code $code"
for i in $(seq 100); do [ "$(count_lines a)" = 1 ] && break; sleep 0.1; done
[ "$(count_lines a)" = 1 ] || fail "the second start did not make the first update"
driver wait-zolk 1 >/dev/null || fail "the second start stayed"

# The channel's objects: SYSTEM and this account full control, everyone else
# only what a second start needs (map to read and write; set the event).
identity=$(/usr/bin/python3 -c "import sys, zlib; print(zlib.crc32(sys.argv[1].encode('cp1251')))" "$winedir\\a")
got=$(driver security "Zolk_$identity") || fail "no control block Zolk_$identity"
case "$got" in D:P*"(A;;DCLC;;;WD)"*) ;; *) fail "control block access: $got" ;; esac
[ "$(printf '%s' "$got" | grep -o ';;;WD)' | wc -l)" = 1 ] || fail "control block access: $got"
got=$(driver security "Zolk_event_$identity") || fail "no event"
case "$got" in D:P*"(A;;DC;;;WD)"*) ;; *) fail "event access: $got" ;; esac
[ "$(printf '%s' "$got" | grep -o ';;;WD)' | wc -l)" = 1 ] || fail "event access: $got"

# A long command line: the running instance still reads it (an update).
long=$(/usr/bin/python3 -c "print('x' * 3000)")
zolk_wait "/dir:$winedir\\a" "/note:$long"
[ "$code" = 0 ] || fail "long second start: exit code $code"
for i in $(seq 100); do [ "$(count_lines a)" = 2 ] && break; sleep 0.1; done
[ "$(count_lines a)" = 2 ] || fail "the long command was not read"

# "/config" wins over "/quit": the instance re-reads its settings and stays.
zolk_wait "/dir:$winedir\\a" /config /quit
[ "$code" = 0 ] || fail "/config /quit: exit code $code"
sleep 1
driver wait-zolk 1 >/dev/null || fail "/config /quit ended the instance"
[ "$(count_lines a)" = 2 ] || fail "/config started a cycle"

# "/setup" from a second start opens the running instance's settings (the
# second start has ended: the sheet is the first instance's) and starts no cycle.
zolk_wait "/dir:$winedir\\a" /setup
[ "$code" = 0 ] || fail "/setup: exit code $code"
driver wait-zolk 1 >/dev/null || fail "the /setup start stayed"
driver steps wait-sheet >/dev/null || fail "/setup opened no settings in the running instance"
driver steps "press|2" no-sheet >/dev/null || fail "the settings did not close"
driver wait-zolk 1 >/dev/null || fail "closing the settings ended the instance"
[ "$(count_lines a)" = 2 ] || fail "/setup started a cycle"

zolk "/dir:$winedir\\b"
driver wait-zolk 2 >/dev/null || fail "the second folder's instance did not run beside the first"

zolk_wait "/dir:$winedir\\a" /quit
[ "$code" = 0 ] || fail "/quit: exit code $code"
wait "$first" || fail "the first instance ended with $?"
driver wait-zolk 1 >/dev/null || fail "/quit ended more than its own folder's instance"
[ "$(count_lines a)" = 2 ] || fail "/quit started a cycle"
zolk_wait "/dir:$winedir\\b" /quit
driver wait-zolk 0 >/dev/null || fail "/quit did not end the second folder's instance"

# An instance that is ending takes no more commands. A start that finds one
# waits for it to go and then runs itself: whether the instance was already
# ending when the start came, or began to end with the start's command unread.
# "/quit" asks for no more than the end that is under way and ends at once.
# The driver plays the ending instance with a control block of its own.
mkdir "$dir/c"
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=\r\nAutostart=0\r\n' > "$dir/c/Zolk.ini"
block=Zolk_$(/usr/bin/python3 -c "import sys, zlib; print(zlib.crc32(sys.argv[1].encode('cp1251')))" "$winedir\\c")
# play_ending OPEN_MS HOLD_MS: the driver's ending instance in the background
# (its pid in $ending), once its block is there.
play_ending() {
    wine "$driver_exe" ending-instance "$block" "$1" "$2" >"$dir/ending.out" 2>/dev/null </dev/null &
    ending=$!
    for i in $(seq 100); do driver security "$block" >/dev/null && break; sleep 0.1; done
}
# Each case: its name, how long the instance waits for a command before it
# ends, how long it then takes to go, and the start's switch.
for case in "at-once 0 6000 plain" "unread 20000 3000 plain" "quit 0 15000 /quit"; do
    set -- $case
    play_ending "$2" "$3"
    if [ "$4" = /quit ]; then
        zolk_wait "/dir:$winedir\\c" /quit
        [ "$code" = 0 ] || fail "$1: /quit beside an ending instance: exit code $code"
        kill -0 "$ending" 2>/dev/null || fail "$1: /quit waited for the ending instance"
        kill "$ending"
        wait "$ending" || true
        driver wait-zolk 0 >/dev/null || fail "$1: /quit started an instance"
        continue
    fi
    zolk "/dir:$winedir\\c"
    started=$zolk_pid
    if [ "$1" = at-once ]; then
        sleep 2
        kill -0 "$ending" 2>/dev/null || fail "$1: the ending instance went too soon to tell"
        driver wait-zolk 0 0 >/dev/null || fail "$1: the start ran beside the ending instance"
    fi
    wait "$ending" || fail "$1: the ending instance: $(cat "$dir/ending.out")"
    kill -0 "$started" 2>/dev/null || fail "$1: the start ended while the instance was ending"
    driver wait-zolk 1 >/dev/null || fail "$1: the start did not run once the instance had gone"
    case "$1:$(cat "$dir/ending.out" | tr -d '\r')" in
    at-once:) ;;
    unread:"text: "*/dir:*) ;;
    *) fail "$1: the command left in the ending instance's block: $(cat "$dir/ending.out")" ;;
    esac
    zolk_wait "/dir:$winedir\\c" /quit
    wait "$started" || fail "$1: the start ended with $?"
    driver wait-zolk 0 >/dev/null || fail "$1: the start did not end"
done

# Two starts waiting for the same ending instance: one becomes the instance,
# the other hands it its command (an update) and ends with 0.
play_ending 0 6000
zolk "/dir:$winedir\\c"
one=$zolk_pid
zolk "/dir:$winedir\\c"
two=$zolk_pid
wait "$ending"
driver wait-zolk 1 >/dev/null || fail "neither start ran once the instance had gone"
for i in $(seq 150); do
    kill -0 "$one" 2>/dev/null && kill -0 "$two" 2>/dev/null || break
    sleep 0.1
done
! driver wait-zolk 2 3000 >/dev/null || fail "both starts run as instances"
if kill -0 "$one" 2>/dev/null; then instance=$one other=$two; else instance=$two other=$one; fi
wait "$other" || fail "the start that handed over ended with $?"
for i in $(seq 100); do [ "$(count_lines c)" = 1 ] && break; sleep 0.1; done
[ "$(count_lines c)" = 1 ] || fail "the handed-over update did not run: $(count_lines c) cycles"
zolk_wait "/dir:$winedir\\c" /quit
wait "$instance" || fail "the instance ended with $?"
echo "ok: second start updates, /quit, two folders side by side, starts beside an ending instance"
