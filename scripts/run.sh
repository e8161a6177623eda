#!/usr/bin/env bash
# Installs what is missing, builds the program and the simulated control unit (nothing else),
# starts the simulated unit on a free TCP port and the program already paired with it:
# press ACCEPT on the connection panel, then RUN. Closing the window stops the simulated unit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build --target rivev --target rivev-sim
log=$(mktemp)
build/rivev-sim --tcp 0 >"$log" &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q LISTENING "$log" && break; sleep 0.05; done
port=$(sed -n 's/^LISTENING tcp [0-9.]*:\([0-9]*\)$/\1/p' "$log")
if [ -z "$port" ]; then
  echo "The simulated control unit did not start." >&2
  exit 1
fi
echo "Simulated control unit on 127.0.0.1:$port; the program pairs with it at start."
echo "Then press ACCEPT (and answer the question), and RUN."
build/rivev --connect "tcp:127.0.0.1:$port"
