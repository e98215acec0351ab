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
grep -q 'Unable to open port' out.txt || fail "no open failure: $(cat out.txt)"

# To file writes the exact message.
"$CLI" device get-setup unused --to-file req.bin --id 5 || fail "--to-file"
printf '\xf0\x7d\x70\x05\x12\x00\xf7' | cmp -s - req.bin || fail "--to-file bytes: $(od -An -tx1 req.bin)"
# MIDI over JACK, on a server of the test's own with the dummy driver
# (skipped when jackd is missing or cannot start).
if command -v jackd > /dev/null; then
    export JACK_DEFAULT_SERVER="morvelin-cli-test-$$"
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -p 1024 > jackd.log 2>&1 &
    JACK_PID=$!
    trap 'stop_sim; kill $JACK_PID 2>/dev/null; wait $JACK_PID 2>/dev/null' EXIT
    started=
    for _ in $(seq 40); do
        mkfifo jsim.in 2>/dev/null
        "$CLI" simulate --jack --no-pace --state "$WORK/jvortan" --database "$DATA/demo_dbase.txt" \
            < jsim.in > jsim.out 2>> jsim.err &
        SIM_PID=$!
        exec 9> jsim.in
        sleep 0.3
        if [ -s jsim.out ]; then started=1; break; fi
        exec 9>&-; kill $SIM_PID 2>/dev/null; wait $SIM_PID 2>/dev/null
    done
    if [ -n "$started" ]; then
        "$CLI" device send "$DATA/demo.ndr" --jack Vortan --database "$DATA/demo_dbase.txt" 2> out.txt \
            || fail "send over JACK: $(cat out.txt)"
        "$CLI" device get jgot.ndr --jack Vortan 2> out.txt || fail "get over JACK: $(cat out.txt)"
        cmp -s jgot.ndr jvortan/program.ndr || fail "the program fetched over JACK differs"
    else
        echo "JACK part skipped: no JACK server could start" >&2
    fi
else
    echo "JACK part skipped: jackd is not installed" >&2
fi
echo "device CLI: all passed"
