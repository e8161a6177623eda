#!/usr/bin/env bash
# Installs, builds and starts the program with the simulated control unit in the background.
# In the program: CONNECT, interface TCP/IP, server address 127.0.0.1, port 10001.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
log=$(mktemp)
build/rivev-sim --tcp 10001 >"$log" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q LISTENING "$log" && break; sleep 0.1; done
echo "Simulated control unit: $(cat "$log")"
echo "In the program: CONNECT, choose TCP/IP, address 127.0.0.1, port 10001, then CONNECT / ACCEPT."
build/rivev
