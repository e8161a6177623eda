#!/usr/bin/env bash
# Without a display the desktop program ends with status 255 (its -1) and one line on
# standard error that says so.
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR=/nonexistent timeout 20 "$program" 2>"$err" >/dev/null
code=$?
if [ "$code" != 255 ]; then
  echo "exit status $code, expected 255"; cat "$err"; exit 1
fi
if [ "$(wc -l <"$err")" != 1 ] || ! grep -q 'no display could be opened' "$err"; then
  echo "expected one line about the display on standard error, got:"; cat "$err"; exit 1
fi
