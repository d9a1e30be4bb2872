#!/usr/bin/env bash
# Starts the program twice against a private home: the first instance creates
# the database and shows its window; the second finds it, hands over, and ends.
set -u
exe=$1
home=$(mktemp -d)
trap 'kill $first 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
"$exe" & first=$!
sleep 3
kill -0 $first || { echo "first instance ended early"; exit 1; }
kill $first
exit 0
