#!/usr/bin/env bash
# Measures the time from process start to the shown main window, on an empty
# database and on one with about a million day records. Not part of the tests.
#   bench/startup_time.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON -DQM_TOOLS=ON >/dev/null
cmake --build build/bench -j "$(nproc)" --target quillmark-timesheet qm_fill_database >/dev/null
exe=build/bench/quillmark-timesheet
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QUILLMARK_STARTUP_REPORT=1
data="$XDG_DATA_HOME/from Velmont/Quillmark - Time Sheet"
conf="$XDG_CONFIG_HOME/from Velmont/Quillmark - Time Sheet.conf"

measure() {
  local label=$1
  local total=0 line ms
  for i in $(seq 1 "$runs"); do
    line=$("$exe" 2>&1 | grep 'main window shown after' || true)
    ms=${line##* after }; ms=${ms% ms}
    [ -n "$ms" ] || { echo "$label: no report"; return; }
    echo "  $label run $i: $ms ms"
    total=$((total + ms))
  done
  echo "$label: mean $((total / runs)) ms over $runs runs"
}

# An empty database: the first start creates it (and would ask for a job), so
# create it first with one job through the fill tool, with no employees.
mkdir -p "$data"
build/bench/qm_fill_database "$data/QMK_time_sheet_db.qmkhldb" 0 0 >/dev/null
measure "empty database"

rm -f "$data/QMK_time_sheet_db.qmkhldb"
build/bench/qm_fill_database "$data/QMK_time_sheet_db.qmkhldb" 160 24
measure "1M records, start page"

# The same with the last employee's month loaded at start.
id=$(sqlite3 "$data/QMK_time_sheet_db.qmkhldb" "SELECT max(f0) FROM t1")
mkdir -p "$(dirname "$conf")"
printf '[Settings]\nAutoLoadLastEmployee=1\nSelEmployeeID=%s\n' "$id" > "$conf"
measure "1M records, last employee's month"
