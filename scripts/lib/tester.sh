# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Starts and stops the virtual tester for the scripts beside this folder. Source it after
# setting `root` (the repository) and `build` (the build directory holding the tester).
#
# tester_start ARGS...  makes a private port directory and exports it as VANTOREL_PORT_DIR, so
#                       programs started afterwards find this tester and no one else's; starts
#                       $tester_program (default vantorel-tester-sim; vantorel-uno-sim is the
#                       Arduino Uno tester in simulated silicon) with the shipped package table
#                       and chips and ARGS;
#                       waits until it prints its port and sets tester_port. On failure it says
#                       why and returns 1.
# tester_stop           stops the tester and removes its port directory; safe to call at any
#                       time, so callers put it in their EXIT trap before tester_start.

tester_program=${tester_program:-sim/vantorel-tester-sim}
tester_pid=
tester_port=
tester_port_dir=
tester_announce=

tester_start() {
  : "${root:?tester.sh needs root}" "${build:?tester.sh needs build}"
  tester_port_dir=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-ports.XXXXXX") || return 1
  export VANTOREL_PORT_DIR=$tester_port_dir
  tester_announce=$tester_port_dir.announce
  if [ ! -x "$build/$tester_program" ]; then
    echo "scripts/$(basename "$0"): $build/$tester_program was not built" >&2
    return 1
  fi
  "$build/$tester_program" --tipdevice "$root/data/tipdevice.ini" \
    --chips-dir "$root/data/chips" --port-dir "$tester_port_dir" "$@" >"$tester_announce" &
  tester_pid=$!
  # The tester prints its port once it answers.
  local _
  for _ in $(seq 1 100); do
    [ -s "$tester_announce" ] && break
    if ! kill -0 "$tester_pid" 2>/dev/null; then
      echo "scripts/$(basename "$0"): the virtual tester did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  if [ ! -s "$tester_announce" ]; then
    echo "scripts/$(basename "$0"): the virtual tester did not announce its port" >&2
    return 1
  fi
  # shellcheck disable=SC2034 # read by the caller
  tester_port=$(head -n 1 "$tester_announce")
}

tester_stop() {
  if [ -n "$tester_pid" ]; then
    kill "$tester_pid" 2>/dev/null || true
    wait "$tester_pid" 2>/dev/null || true
    tester_program=${tester_program:-sim/vantorel-tester-sim}
tester_pid=
  fi
  if [ -n "$tester_announce" ]; then
    rm -f "$tester_announce"
    tester_announce=
  fi
  # Only the directory made here: a VANTOREL_PORT_DIR from the caller's environment is theirs.
  if [ -n "$tester_port_dir" ]; then
    rm -rf "$tester_port_dir"
    tester_port_dir=
  fi
}
