#!/usr/bin/env bash
# Zips and unzips a large database (about 77 MB, from the large-database
# generator) with the program's zip layer and with Info-ZIP's zip -8 and unzip,
# in the same run. Not part of the tests; run it on a quiet machine.
#   bench/zip_vs_infozip.sh [repetitions]
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${1:-3}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON -DQM_TOOLS=ON >/dev/null
cmake --build build/bench -j "$(nproc)" --target qm_bench qm_fill_database >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/QMK_time_sheet_db.qmkhldb
build/bench/qm_fill_database "$db" 179 24
echo "database: $(stat -c %s "$db") bytes"
QM_ZIP_BENCH_DB=$db build/bench/qm_bench --benchmark_filter='Zip|Unzip' \
  --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=false
