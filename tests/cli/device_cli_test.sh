#!/bin/bash
# morvelin-cli device against morvelin-cli simulate over a real
# pseudo-terminal: send the demo program and get it back, get the
# database, user files and setup both ways, a device error, an unplugged
# line, and --to-file writing the exact bytes.
# Usage: device_cli_test.sh CLI DATA WORK
set -u
CLI=$1 DATA=$2 WORK=$3
rm -rf "$WORK" && mkdir -p "$WORK" && cd "$WORK" || exit 1
export MORVELIN_INI="$WORK/settings.ini"
fail() { echo "FAIL: $*" >&2; exit 1; }

start_sim() {  # start_sim ARGS... : sets SIM_PID and PTY
    rm -f sim.out
    mkfifo sim.in 2>/dev/null
    "$CLI" simulate --serial --no-pace "$@" < sim.in > sim.out 2>> sim.err &
    SIM_PID=$!
    exec 9> sim.in
    for _ in $(seq 100); do [ -s sim.out ] && break; sleep 0.05; done
    PTY=$(head -1 sim.out)
    [ -c "$PTY" ] || fail "simulate printed no pseudo-terminal path: '$PTY'"
}
stop_sim() { exec 9>&-; kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; rm -f sim.in; }
trap 'stop_sim' EXIT

start_sim --database "$DATA/demo_dbase.txt" --state "$WORK/vortan"
dev() { "$CLI" device "$@" --serial "$PTY" --database "$DATA/demo_dbase.txt" --timeout 10; }

dev send "$DATA/demo.ndr" 2> out.txt || fail "send: $(cat out.txt)"
grep -q accepted out.txt || fail "send not accepted: $(cat out.txt)"
[ -s vortan/program.ndr ] || fail "the simulator did not keep the program"
dev get got.ndr 2> out.txt || fail "get: $(cat out.txt)"
cmp -s got.ndr vortan/program.ndr || fail "the program fetched differs from the one sent"

dev get-dbase db.txt 2> out.txt || fail "get-dbase: $(cat out.txt)"
cmp -s db.txt "$DATA/demo_dbase.txt" || fail "the database fetched differs"
# Written like every other writer: under a file-size limit (16 KB, the
# database is 41 KB) the old file stays whole, and a FIFO is refused
# instead of blocking for ever.
(trap '' XFSZ; ulimit -f 16; dev get-dbase db.txt) 2> out.txt && fail "a write past the size limit passed"
cmp -s db.txt "$DATA/demo_dbase.txt" || fail "the size limit left db.txt cut"
grep -q 'cannot write "db.txt"' out.txt || fail "no write failure: $(cat out.txt)"
mkfifo out.fifo
timeout 20 "$CLI" device get out.fifo --serial "$PTY" --timeout 10 2> out.txt
[ $? -eq 1 ] || fail "a FIFO as the output: $(cat out.txt)"
grep -q 'not a regular file' out.txt || fail "the FIFO was not refused: $(cat out.txt)"
timeout 20 "$CLI" device get-setup unused --to-file out.fifo 2> out.txt
[ $? -eq 1 ] || fail "a FIFO for --to-file: $(cat out.txt)"
rm -f out.fifo

printf 'user\x80files\xf7' > files.bim
dev send-files files.bim 2> out.txt || fail "send-files: $(cat out.txt)"
dev get-files files.bin 2> out.txt || fail "get-files: $(cat out.txt)"
cmp -s vortan/files.bin files.bim || fail "the simulator holds other user files"
printf 'setup' > setup.bim
dev send-setup setup.bim 2> out.txt || fail "send-setup"
dev get-setup nvram.bin 2> out.txt || fail "get-setup"
cmp -s vortan/nvram.bin setup.bim || fail "the simulator holds another setup"
# A .bin saved from get-files goes back byte for byte.
rm vortan/files.bin
dev send-files files.bin 2> out.txt || fail "send-files .bin"
sleep 0.3
cmp -s vortan/files.bin files.bim || fail "the .bin sent back did not restore the files"

# A device text is printed with its control bytes escaped (an escape
# sequence would set the terminal's title), and it does not end the wait
# for the answer: a device that has stopped answering times out.
echo "silent on" >&9
sleep 0.2
"$CLI" device get silent.ndr --serial "$PTY" --timeout 2 2> out.txt &
GET_PID=$!
sleep 0.5
printf 'text 34 \033]0;pwned\007hi\n' >&9
wait $GET_PID && fail "a silent device answered"
grep -qF 'MIDI Data: \x1B]0;pwned\x07hi' out.txt || fail "the text was not escaped: $(od -c out.txt | head)"
grep -q $'\033' out.txt && fail "a raw escape byte reached the terminal"
grep -q 'No reply from the Vortan' out.txt || fail "no timeout: $(cat out.txt)"
echo "silent off" >&9

# Unsolicited text from the simulator is shown, an error report answers a
# program the device's database cannot read.
stop_sim
cat > tiny.txt <<'DB'
{
 {
  TYPE:OPERATOR
  NAME:opstart
  OPERATOR_NAME:TINY
  OPERATOR_CLASS:DSP
 }
 {
  TYPE:OPERATOREND
  NAME:opend
 }
}
DB
start_sim --database tiny.txt
dev send "$DATA/demo.ndr" 2> out.txt && fail "a program the device cannot read was accepted"
grep -q '^Vortan Error: ' out.txt || fail "no Vortan Error printed: $(cat out.txt)"

stop_sim
"$CLI" device get x.ndr --serial "$WORK/no-such-port" 2> out.txt && fail "an unplugged port worked"
# One line that names the port and the system's reason.
grep -q 'Cannot open the serial port .*no-such-port: No such file or directory' out.txt ||
    fail "no open failure: $(cat out.txt)"
[ "$(wc -l < out.txt)" -eq 1 ] || fail "more than the reason: $(cat out.txt)"

# To file writes the exact message.
"$CLI" device get-setup unused --to-file req.bin --id 5 || fail "--to-file"
printf '\xf0\x7d\x70\x05\x12\x00\xf7' | cmp -s - req.bin || fail "--to-file bytes: $(od -An -tx1 req.bin)"
# MIDI, on a JACK server of the test's own with the dummy driver
# (skipped, saying why, when jackd is missing or cannot start). --midi
# takes the system the editor takes (JACK here, without /dev/snd/seq);
# --jack asks for JACK whatever the system.
start_midi_sim() {  # start_midi_sim ARGS... : true once its ports are up
    for _ in $(seq 40); do
        rm -f msim.out; mkfifo msim.in 2>/dev/null
        "$CLI" simulate "$@" --no-pace --state "$WORK/mvortan" --database "$DATA/demo_dbase.txt" \
            < msim.in > msim.out 2>> msim.err &
        SIM_PID=$!
        exec 9> msim.in
        for _ in $(seq 10); do [ -s msim.out ] && return 0; sleep 0.1; done
        exec 9>&-; kill $SIM_PID 2>/dev/null; wait $SIM_PID 2>/dev/null
    done
    return 1
}
if ! command -v jackd > /dev/null; then
    echo "MIDI part skipped: jackd is not installed" >&2
elif [ -e /dev/snd/seq ]; then
    echo "MIDI part skipped: the MIDI system here is ALSA, not the test's JACK server" >&2
else
    export JACK_DEFAULT_SERVER="morvelin-cli-test-$$" JACK_NO_AUDIO_RESERVATION=1
    # No server yet: one line that says so, none of JACK's own.
    "$CLI" device get x.ndr --midi Vortan 2> out.txt && fail "MIDI without a JACK server worked"
    [ "$(wc -l < out.txt)" -eq 1 ] || fail "more than one line without a server: $(cat out.txt)"
    grep -q 'no JACK server is running' out.txt || fail "no reason without a server: $(cat out.txt)"
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -p 1024 > jackd.log 2>&1 &
    JACK_PID=$!
    trap 'stop_sim; kill $JACK_PID 2>/dev/null; wait $JACK_PID 2>/dev/null' EXIT
    if start_midi_sim --midi Vortan; then
        # Ports of its own, named as asked and printed for the editor.
        [ "$(sed -n 1p msim.out)" = "Vortan:MIDI in" ] || fail "input port: $(cat msim.out)"
        [ "$(sed -n 2p msim.out)" = "Vortan:MIDI out" ] || fail "output port: $(cat msim.out)"
        "$CLI" device send "$DATA/demo.ndr" --midi Vortan --database "$DATA/demo_dbase.txt" \
            2> out.txt || fail "send over MIDI: $(cat out.txt)"
        grep -q accepted out.txt || fail "send over MIDI not accepted: $(cat out.txt)"
        # By exact name, by number (its ports are the only ones), over --jack.
        "$CLI" device get mgot.ndr --midi "Vortan:MIDI out" 2> out.txt && fail "an input port taken for output"
        grep -q 'no JACK MIDI output port "Vortan:MIDI out"' out.txt || fail "wrong port: $(cat out.txt)"
        grep -q '0: Vortan:MIDI in' out.txt || fail "the ports are not listed: $(cat out.txt)"
        "$CLI" device get mgot.ndr --midi 0 2> out.txt || fail "get by number: $(cat out.txt)"
        cmp -s mgot.ndr mvortan/program.ndr || fail "the program fetched over MIDI differs"
        rm -f mgot.ndr
        "$CLI" device get mgot.ndr --jack Vortan 2> out.txt || fail "get over JACK: $(cat out.txt)"
        cmp -s mgot.ndr mvortan/program.ndr || fail "the program fetched over --jack differs"
        # The 41 KB database takes some 13 s at the MIDI wire rate: with the
        # default 10 s timeout it arrives whole, as its bytes are seen
        # coming. Meanwhile each program has one JACK client, named after
        # it, with stable port names, and jack_midi_dump sees the answer
        # as the events of one system-exclusive message.
        rm -f settings.ini
        if command -v jack_midi_dump > /dev/null; then
            jack_midi_dump dump > dump.txt 2>&1 &
            DUMP_PID=$!
            for _ in $(seq 30); do
                jack_connect Vortan:"MIDI out" dump:input 2>/dev/null && break
                sleep 0.1
            done
        fi
        "$CLI" device get-dbase mdb.txt --jack Vortan 2> out.txt &
        DB_PID=$!
        sleep 2
        jack_lsp > ports.txt
        grep -qx 'morvelin-cli:Vortan in' ports.txt || fail "the CLI's input port: $(cat ports.txt)"
        grep -qx 'morvelin-cli:Vortan out' ports.txt || fail "the CLI's output port: $(cat ports.txt)"
        [ "$(cut -d: -f1 ports.txt | sort -u | grep -c '^morvelin-cli')" -eq 1 ] ||
            fail "more than one client for the CLI: $(cat ports.txt)"
        [ "$(cut -d: -f1 ports.txt | sort -u | grep -c '^Vortan')" -eq 1 ] ||
            fail "more than one client for the simulator: $(cat ports.txt)"
        wait $DB_PID || fail "get-dbase over JACK with the default timeout: $(cat out.txt)"
        cmp -s mdb.txt "$DATA/demo_dbase.txt" || fail "the database fetched over JACK differs"
        if [ -n "${DUMP_PID:-}" ]; then
            kill $DUMP_PID 2>/dev/null; wait $DUMP_PID 2>/dev/null
            # One event starts with F0, the last ends with F7; the others
            # carry data bytes only.
            grep -qi ': f0 7d 70 01 0c' dump.txt || fail "jack_midi_dump saw no start: $(head -3 dump.txt)"
            grep -qi ' f7$' dump.txt || fail "jack_midi_dump saw no end: $(tail -3 dump.txt)"
        fi
        "$CLI" device get mgot.ndr --midi 3 2> out.txt && fail "a missing port number worked"
        grep -q 'no JACK MIDI output port "3"' out.txt || fail "no missing-port error: $(cat out.txt)"
        # The editor's settings choose MIDI and its ports.
        printf '[Drivers]\nCommName=0\nMIDI In=Vortan:MIDI out\nMIDI Out=Vortan:MIDI in\n' \
            > settings.ini
        rm -f mgot.ndr
        "$CLI" device get mgot.ndr 2> out.txt || fail "get with MIDI settings: $(cat out.txt)"
        cmp -s mgot.ndr mvortan/program.ndr || fail "the program fetched with MIDI settings differs"
        rm -f settings.ini
        # A second simulator with --midi of existing ports connects to them.
        stop_sim
        start_midi_sim --jack || fail "the simulator's JACK ports did not come back"
        rm -f msim2.out
        "$CLI" simulate --midi 'Vortan' --database "$DATA/demo_dbase.txt" < /dev/null \
            > msim2.out 2>> msim.err &
        SIM2_PID=$!
        for _ in $(seq 30); do [ -s msim2.out ] && break; sleep 0.1; done
        kill $SIM2_PID 2>/dev/null; wait $SIM2_PID 2>/dev/null
        [ "$(sed -n 1p msim2.out)" = "Vortan:MIDI out" ] || fail "not connected: $(cat msim2.out)"
        "$CLI" simulate --midi 5 --database "$DATA/demo_dbase.txt" < /dev/null 2> out.txt \
            && fail "a missing port number gave a simulator"
        grep -q 'there is no MIDI port 5' out.txt || fail "no missing-port error: $(cat out.txt)"
    else
        echo "MIDI part skipped: no JACK server could start: $(tail -3 jackd.log)" >&2
    fi
fi
echo "device CLI: all passed"
