#!/usr/bin/env bash
# Builds the Debian package from build/ (after tools/run-tests.sh) and
# tries it as a new user would: unpacked into a scratch root, run as the
# unprivileged user nobody with a new HOME, from another folder. It checks
# that the shipped data is found, that the user's files land under the
# XDG data folder, that nothing under the prefix changes, and that the
# desktop entry, the AppStream file, the manual pages and the package
# itself pass their checkers. Run as root (setpriv changes the user).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack -G DEB failed"
deb="$(ls -t "$build"/morvelin_*.deb | head -1)"
echo "check-package: built $deb"
dpkg-deb -f "$deb" Package Version Section Depends

# lintian: no errors (informational tags are listed, not fatal).
lintian --fail-on error "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

scratch="$(mktemp -d /tmp/morvelin-package.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
root="$scratch/root"
dpkg -x "$deb" "$root"
prefix="$root/usr"
home="$scratch/home"
elsewhere="$scratch/elsewhere"
mkdir -p "$home" "$elsewhere"
chown nobody:nogroup "$home" "$elsewhere"

snapshot() { (cd "$root" && find . -printf '%p %y %m %s %T@\n' | sort); }
before="$(snapshot)"

# As nobody, with nothing of root's environment but PATH.
as_user() {
  (cd "$elsewhere" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$@")
}

version="$(as_user "$prefix/bin/morvelin-cli" --version)"
[ "$version" = "morvelin-cli $(dpkg-deb -f "$deb" Version)" ] || fail "morvelin-cli --version: $version"
[ "$(as_user "$prefix/bin/morvelin" --version)" = "morvelin $(dpkg-deb -f "$deb" Version)" ] ||
  fail "morvelin --version"
# (Outputs are taken whole before they are searched: grep -q ending a
# pipe early would fail it under pipefail.)
help="$(as_user "$prefix/bin/morvelin" --help)"
grep -q "shipped data *$prefix/share/morvelin" <<<"$help" ||
  fail "morvelin --help does not name the shipped data: $help"

operators="$(as_user "$prefix/bin/morvelin-cli" dbase list)" || fail "dbase list failed"
grep -q "DELAY" <<<"$operators" || fail "dbase list did not find the shipped database"

as_user "$prefix/bin/morvelin" --export-picture "$elsewhere/demo.png" "$prefix/share/morvelin/demo.ndx" ||
  fail "--export-picture of the installed demo failed"
[ -s "$elsewhere/demo.png" ] || fail "no picture written"

as_user "$prefix/bin/morvelin-cli" library add "$prefix/share/morvelin/demo.ndr" --group mine >/dev/null ||
  fail "library add failed"
ls "$home/.local/share/morvelin/LIBRARY/mine/"*.ndx >/dev/null 2>&1 ||
  fail "library add did not land under the XDG data folder"
# The demo library came along into the user's library.
ls "$home/.local/share/morvelin/LIBRARY/delays/"*.ndx >/dev/null 2>&1 ||
  fail "the user's library did not start from the shipped demo library"
# XDG_DATA_HOME, when set, is where the library goes.
(cd "$elsewhere" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" \
  "$prefix/bin/morvelin-cli" library add "$prefix/share/morvelin/demo.ndr" --group mine >/dev/null) ||
  fail "library add with XDG_DATA_HOME failed"
ls "$home/data/morvelin/LIBRARY/mine/"*.ndx >/dev/null 2>&1 ||
  fail "library add did not land under \$XDG_DATA_HOME"

[ "$before" = "$(snapshot)" ] || {
  diff <(echo "$before") <(snapshot) >&2 || true
  fail "something under the prefix changed"
}

desktop-file-validate "$prefix/share/applications/morvelin.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/"*.metainfo.xml || fail "appstreamcli validate"
for page in "$prefix/share/man/man1/morvelin.1.gz" "$prefix/share/man/man1/morvelin-cli.1.gz"; do
  out="$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)"
  [ -z "$out" ] || fail "man -l $page: $out"
  MANWIDTH=80 man -l "$page" | grep -q "SYNOPSIS" || fail "man -l $page shows nothing"
done
echo "check-package: the installed package works for a new user"
