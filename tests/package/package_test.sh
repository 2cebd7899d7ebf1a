#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the Debian package into a scratch root and runs its programs from there, as an
# administrator would after installing it: they must find their installed data relative to
# themselves. Also validates the desktop entry and the AppStream metadata where the tools exist.
# Usage: package_test.sh PACKAGE.deb
set -euo pipefail

deb=${1:?usage: package_test.sh PACKAGE.deb}
if ! command -v dpkg-deb >/dev/null; then
  echo "package test skipped: dpkg-deb is missing"
  exit 0
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-package.XXXXXX")
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
check() {  # check WHAT COMMAND...: runs the command, says whether it passed
  local what=$1
  shift
  if "$@" >"$scratch/out" 2>&1; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    sed 's/^/     /' "$scratch/out"
    failures=$((failures + 1))
  fi
}
contains() {  # contains TEXT COMMAND...: the command succeeds and prints TEXT
  local text=$1
  shift
  "$@" | tee /dev/stderr | grep -F -- "$text" >/dev/null
}

root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
share=$root/usr/share
# Nothing of the user's or of this machine may stand in for the package's own files.
export XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch VANTOREL_SYSTEM_PORTS=0
export VANTOREL_PORT_DIR=$scratch/ports
mkdir -m 700 "$VANTOREL_PORT_DIR"

for file in bin/vantorel bin/vantorel-cli bin/vantorel-tester-sim \
  share/vantorel/tipdevice.ini share/vantorel/korpusSt.ini share/vantorel/chips/7400.chip \
  share/vantorel/examples/7400-quad-nand.cfa share/applications/org.vantorel.Vantorel.desktop \
  share/icons/hicolor/scalable/apps/org.vantorel.Vantorel.svg \
  share/mime/packages/org.vantorel.Vantorel.xml share/metainfo/org.vantorel.Vantorel.metainfo.xml \
  share/man/man1/vantorel.1.gz share/man/man1/vantorel-cli.1.gz \
  share/man/man1/vantorel-tester-sim.1.gz share/doc/vantorel/copyright \
  share/doc/vantorel/guide/ru/index.html share/doc/vantorel/screenshot.png \
  share/doc/vantorel/changelog.gz; do
  check "installs /usr/$file" test -s "$root/usr/$file"
done
check "no tipdevice.ini beside the programs" test ! -e "$bin/tipdevice.ini"
check "dependencies computed from the linked libraries" \
  contains "libqt6widgets6" dpkg-deb -f "$deb" Depends

check "vantorel-cli --help" contains "usage: vantorel-cli" "$bin/vantorel-cli" --help
check "vantorel-cli check on an installed example" \
  "$bin/vantorel-cli" check "$share/vantorel/examples/7400-quad-nand.cfa"
check "vantorel-tester-sim --help" contains "usage: vantorel-tester-sim" \
  "$bin/vantorel-tester-sim" --help
check "vantorel-tester-sim --list" contains "74161" "$bin/vantorel-tester-sim" --list
check "vantorel-cli generate from the installed chip library" \
  "$bin/vantorel-cli" generate К155ИЕ5 "$scratch/ie5.cfa"
check "vantorel-cli coverage of an installed example" \
  contains "100" "$bin/vantorel-cli" coverage "$share/vantorel/examples/generated/7400.cfa" --chip 7400
check "vantorel --version" contains "0." env QT_QPA_PLATFORM=offscreen "$bin/vantorel" --version

# The unpacked tester and tool both read the installed package table and chip library.
"$bin/vantorel-tester-sim" --chip 7400 --no-pacing >"$scratch/announce" 2>"$scratch/sim.log" &
sim_pid=$!
for _ in $(seq 1 100); do
  [ -s "$scratch/announce" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
check "the unpacked tester starts with the installed chips and table" test -s "$scratch/announce"
[ -s "$scratch/announce" ] || cat "$scratch/sim.log"
check "vantorel-cli scan reads the installed tipdevice.ini" \
  contains "Добавлен корпус DIP14" "$bin/vantorel-cli" scan
check "vantorel-cli run passes the installed example" \
  "$bin/vantorel-cli" run "$share/vantorel/examples/7400-quad-nand.cfa" --interval 0

if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate \
    "$share/applications/org.vantorel.Vantorel.desktop"
else
  echo "skip desktop-file-validate: desktop-file-utils is not installed"
fi
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate" appstreamcli validate --no-net \
    "$share/metainfo/org.vantorel.Vantorel.metainfo.xml"
else
  echo "skip appstreamcli validate: appstream is not installed"
fi
# The package carries a placeholder maintainer address; every other error is the package's.
lintian_errors_but_the_address() {
  # Fails only when lintian itself does; the tags are judged below.
  if ! lintian --fail-on none --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1; then
    cat "$scratch/lintian"
    return 1
  fi
  ! grep '^E: ' "$scratch/lintian" | grep -v -E "^E: [^ ]+: ($lintian_address_tags) "
}
lintian_address_tags="bogus-mail-host|bogus-mail-host-in-debian-changelog"
if command -v lintian >/dev/null; then
  check "lintian finds no error but the maintainer address" lintian_errors_but_the_address
else
  echo "skip lintian: lintian is not installed"
fi
if command -v man >/dev/null; then
  for page in vantorel vantorel-cli vantorel-tester-sim; do
    check "man page $page renders without warnings" \
      sh -c "! MANWIDTH=80 man --warnings -l '$share/man/man1/$page.1.gz' 2>&1 >/dev/null | grep ."
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures failed"
  exit 1
fi
echo "package test: passed"
