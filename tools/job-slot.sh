#!/usr/bin/env bash
# Runs one compile or link command while holding one of a fixed number of
# slots (MORVELIN_JOB_SLOTS, default: cores + 2), so that an unbounded
# "make -j" runs no more compilers at once than the machine can hold.
# The slot is a lock on a small file; it is released when the command ends.
n="${MORVELIN_JOB_SLOTS:-}"
[[ "$n" =~ ^[1-9][0-9]*$ ]] || n=$(( $(nproc) + 2 ))
dir="${TMPDIR:-/tmp}/morvelin-job-slots-$(id -u)"
if ! command -v flock >/dev/null 2>&1 || ! mkdir -p "$dir" 2>/dev/null; then
  exec "$@"
fi
for ((i = 0; i < n; i++)); do
  # (The braces keep the error redirection off the command's own stderr.)
  if { exec 9>"$dir/$i"; } 2>/dev/null && flock -n 9; then
    exec "$@"
  fi
done
# Every slot is busy: wait for one.
if { exec 9>"$dir/$(( $$ % n ))"; } 2>/dev/null; then
  flock 9
fi
exec "$@"
