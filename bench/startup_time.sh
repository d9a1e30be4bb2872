#!/usr/bin/env bash
# Times the program's start against a floor, in one run: a minimal Qt Widgets
# program (bench/floor/minimal_window.cpp, built beside the program) that shows
# one window and reports it the same way. Runs alternate between the two, each
# timed as a whole process (start to exit) and to its "main window shown"
# report; the medians are compared. Not part of the tests.
#   bench/startup_time.sh [runs] [--out FILE] [--db FILE]
# --out writes one line per measure for bench/ratio_table.py:
#   measure <TAB> program seconds <TAB> floor seconds <TAB> aim
# --db takes the million-record file from FILE (made when missing) instead of
# making a new one.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=7
out=
big=
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=$2; shift 2 ;;
    --db) big=$2; shift 2 ;;
    *) runs=$1; shift ;;
  esac
done
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON -DQM_TOOLS=ON \
      "${launcher[@]}" >/dev/null
cmake --build build/bench -j "$(nproc)" --target quillmark-timesheet quillmark-cli qm_floor_window qm_fill_database \
      >/dev/null
exe=$PWD/build/bench/quillmark-timesheet
floor=$PWD/build/bench/qm_floor_window
fill=$PWD/build/bench/qm_fill_database
cli=$PWD/build/bench/quillmark-cli
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QUILLMARK_STARTUP_REPORT=1
data="$XDG_DATA_HOME/from Velmont/Quillmark - Time Sheet"
conf="$XDG_CONFIG_HOME/from Velmont/Quillmark - Time Sheet.conf"
db="$data/QMK_time_sheet_db.qmkhldb"
mkdir -p "$data" "$(dirname "$conf")"
[ -n "$out" ] && : > "$out"

if [ -z "$big" ]; then
  big=$home/big.qmkhldb
fi
if [ ! -f "$big" ]; then
  # About a million day records of 160 employees, without the month index.
  "$fill" "$big" 160 24
fi

# One run of a program: "<process ms> <shown ms>", or nothing when it did not report.
one() {
  local start end line
  start=$(date +%s%N)
  line=$("$1" 2>&1 | grep 'main window shown after' || true)
  end=$(date +%s%N)
  line=${line##* after }
  [ -n "$line" ] && echo "$(( (end - start) / 1000000 )) ${line% ms}"
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure <label> <aim> [prepare command]: runs the program and the floor
# alternately, the prepare command before each run of the program.
measure() {
  local label=$1 aim=$2 prepare=${3:-:}
  local pp="" ps="" fp="" fs="" r
  for _ in $(seq 1 "$runs"); do
    $prepare
    r=$(one "$exe") || true
    [ -n "$r" ] || { echo "$label: the program did not report its window" >&2; exit 1; }
    pp+="${r% *} "; ps+="${r#* } "
    r=$(one "$floor") || true
    [ -n "$r" ] || { echo "$label: the floor did not report its window" >&2; exit 1; }
    fp+="${r% *} "; fs+="${r#* } "
  done
  local mpp mps mfp mfs
  mpp=$(echo "$pp" | median); mps=$(echo "$ps" | median)
  mfp=$(echo "$fp" | median); mfs=$(echo "$fs" | median)
  printf '%s (median of %s runs)\n' "$label" "$runs"
  printf '  process, program: %-40s median %s ms\n' "$pp" "$mpp"
  printf '  process, floor:   %-40s median %s ms   ratio %s\n' "$fp" "$mfp" \
         "$(awk -v a="$mpp" -v b="$mfp" 'BEGIN { printf "%.2f", a / b }')"
  printf '  shown, program:   %-40s median %s ms\n' "$ps" "$mps"
  printf '  shown, floor:     %-40s median %s ms\n' "$fs" "$mfs"
  if [ -n "$out" ]; then
    printf '%s\t%s\t%s\t%s\n' "$label" "$(awk -v a="$mpp" 'BEGIN { print a / 1000 }')" \
           "$(awk -v a="$mfp" 'BEGIN { print a / 1000 }')" "$aim" >> "$out"
  fi
}

# An empty database with one job and no employees, started before: the
# settings hold what a first start wrote.
"$fill" "$db" 0 0 >/dev/null
one "$exe" >/dev/null
measure "later start, empty database" "1.5"

# The million records, opened for the first time: a fresh copy each run,
# on disk before the program starts (its write-back is not the program's).
fresh() { cp "$big" "$db" && sync "$db"; }
measure "first start, 1M records" "1.5" fresh

# Later starts on the same file, the start page and the last employee's month.
# The measured runs end before the program builds the month index in the
# background; the command-line program builds it, as an earlier session would.
cp "$big" "$db"
"$cli" --db "$db" jobs >/dev/null
one "$exe" >/dev/null
measure "later start, 1M records, start page" "-"
id=$(sqlite3 "$db" "SELECT max(f0) FROM t1")
printf '[Settings]\nAutoLoadLastEmployee=1\nSelEmployeeID=%s\n' "$id" > "$conf"
measure "later start, 1M records, last employee's month" "-"
