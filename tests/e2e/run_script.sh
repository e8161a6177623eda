#!/usr/bin/env bash
# Runs one automation script against a fresh simulated control unit.
#   run_script.sh SIM CONSOLE SCRIPT
# A line "# sim: OPTIONS" in the script gives the simulator's options (default: --tcp 0;
# "none" starts no simulator). "# expect-exit: N" expects that exit code of the console
# instead of 0, "# expect-output: REGEX" a line of its output (stdout and stderr) that
# matches, "# console: OPTIONS" further options of the console (@PORT@ and @PTY@ replaced).
# The test fails when the simulator reported a request that breaks the command set (a
# "PROTOCOL VIOLATION" line on its standard error).
# In the script, @PORT@ becomes the simulator's TCP port, @PTY@ its pseudo-terminal and
# @HOME@ the program's directory (a fresh temporary folder).
set -euo pipefail
sim=$1 console=$2 script=$3
home=$(mktemp -d)
trap 'kill $sim_pid 2>/dev/null || true; rm -rf "$home"' EXIT
sim_pid=
opts=$(sed -n 's/^# sim: *//p' "$script" | head -1)
[ -z "$opts" ] && opts="--tcp 0"
if [ "$opts" != "none" ]; then
  # The options are read with the shell's quoting: --version "NAME V4.05 {X}" stays one word.
  eval "sim_args=($opts)"
  "$sim" "${sim_args[@]}" >"$home/sim.out" 2>"$home/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do grep -q LISTENING "$home/sim.out" 2>/dev/null && break; sleep 0.05; done
  listening=$(grep LISTENING "$home/sim.out" || true)
  [ -n "$listening" ] || { echo "simulator did not start"; cat "$home/sim.err"; exit 1; }
fi
port=$(sed -n 's/^LISTENING tcp [0-9.]*:\([0-9]*\)$/\1/p' "$home/sim.out" 2>/dev/null || true)
pty=$(sed -n 's/^LISTENING pty \(.*\)$/\1/p' "$home/sim.out" 2>/dev/null || true)
sed -e "s#@PORT@#${port}#g" -e "s#@PTY@#${pty}#g" -e "s#@HOME@#${home}#g" "$script" >"$home/script.txt"
# Fixture files next to the script can be copied into the program's directory.
base=${script%.script}
[ -d "$base.home" ] && cp -r "$base.home/." "$home/"
want_exit=$(sed -n 's/^# expect-exit: *//p' "$script" | head -1)
console_args=()
console_opts=$(sed -n 's/^# console: *//p' "$home/script.txt" | head -1)
[ -n "$console_opts" ] && eval "console_args=($console_opts)"
set +e
"$console" --home "$home" "${console_args[@]}" "$home/script.txt" >"$home/console.out" 2>&1
code=$?
set -e
cat "$home/console.out"
if [ "$code" != "${want_exit:-0}" ]; then
  echo "console exit code $code, expected ${want_exit:-0}"
  exit 1
fi
while IFS= read -r pattern; do
  if ! grep -Eq -- "$pattern" "$home/console.out"; then
    echo "no output line matches: $pattern"
    exit 1
  fi
done < <(sed -n 's/^# expect-output: *//p' "$script")
if [ -n "$sim_pid" ] && grep -q 'PROTOCOL VIOLATION' "$home/sim.err" 2>/dev/null; then
  echo "the simulated unit saw requests that break the command set:"
  grep 'PROTOCOL VIOLATION' "$home/sim.err"
  exit 1
fi
