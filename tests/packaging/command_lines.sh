#!/usr/bin/env bash
# --help and --version of the front ends, without a display; a malformed --connect TARGET ends
# them with status 2 and one line naming the accepted forms, before any window could open.
#   command_lines.sh RIVEV CONSOLE SIM
set -uo pipefail
rivev=$1 console=$2 sim=$3
fail=0
check() { # description, condition
  if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi
}
# No display at all: a program that tried to open a window would fail differently.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

out=$("$rivev" --version 2>&1); code=$?
check "rivev --version exits 0" '[ $code = 0 ]'
check "rivev --version prints the version text" '[ "$out" = "R-OPT-MOD7 Rudaz E4.05" ]'

out=$("$rivev" --help 2>&1); code=$?
check "rivev --help exits 0" '[ $code = 0 ]'
for opt in --connect --help --version "tcp:HOST:PORT" "serial:PORT\[@BAUD\]"; do
  check "rivev --help names $opt" 'grep -q -- "$opt" <<<"$out"'
done

for target in "tcp:127.0.0.1" "tcp:127.0.0.1:70000" "serial:COM3@1234" "bogus"; do
  err=$("$rivev" --connect "$target" 2>&1 >/dev/null); code=$?
  check "rivev --connect $target exits 2" '[ $code = 2 ]'
  check "rivev --connect $target: one line naming the forms" \
    '[ $(wc -l <<<"$err") = 1 ] && grep -q "use tcp:HOST:PORT or serial:PORT\[@BAUD\]$" <<<"$err"'
done
"$rivev" --connect >/dev/null 2>&1; code=$?
check "rivev --connect without TARGET exits 2" '[ $code = 2 ]'

out=$("$console" --help 2>&1); code=$?
check "rivev-console --help exits 0" '[ $code = 0 ]'
for opt in --home --connect SCRIPT --help; do
  check "rivev-console --help names $opt" 'grep -q -- "^  $opt" <<<"$out"'
done
"$console" --connect "tcp:x" </dev/null >/dev/null 2>&1; code=$?
check "rivev-console --connect malformed exits 2" '[ $code = 2 ]'

out=$("$sim" --help 2>&1); code=$?
check "rivev-sim --help exits 0" '[ $code = 0 ]'
for opt in --tcp --pty --baud --version --sensor --password --seed --drop-every --bad-crc-every --noise \
           --split --delay-ms --unknown-order --close-after --help; do
  check "rivev-sim --help names $opt" 'grep -q -- "^  $opt" <<<"$out"'
done
exit $fail
