#!/usr/bin/env bash
# Times quillmark-cli's export-csv and backup on a large database against
# sqlite3 -csv of the same rows and zip -8 of the same file, in one run.
#   bench/cli_vs_tools.sh <quillmark-cli> <database file> [--out FILE]
# Make the database with the large-database generator (-DQM_TOOLS=ON):
#   qm_fill_database big.qmkhldb 179 24
# --out writes one line per measure for bench/ratio_table.py:
#   measure <TAB> program seconds <TAB> floor seconds <TAB> aim
set -euo pipefail
cli=$1
db=$2
out=
[ "${3:-}" = --out ] && out=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
mkdir -p "$HOME"
cp "$db" "$work/db.qmkhldb"

now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

t0=$(now); "$cli" --db "$work/db.qmkhldb" export-csv --what workdays --sort none --out "$work/cli.csv"; t1=$(now)
sqlite3 -csv "$work/db.qmkhldb" 'SELECT * FROM `t3`' > "$work/sqlite.csv"; t2=$(now)
rows=$(sqlite3 "$work/db.qmkhldb" 'SELECT count(*) FROM `t3`')
cli_csv=$(secs "$t0" "$t1"); sql_csv=$(secs "$t1" "$t2")

t3=$(now); "$cli" --db "$work/db.qmkhldb" backup --to "$work/backups" --keep 0 >/dev/null; t4=$(now)
(cd "$work" && zip -q -8 infozip.zip db.qmkhldb); t5=$(now)
cli_bak=$(secs "$t3" "$t4"); zip_bak=$(secs "$t4" "$t5")

printf '%-28s %10s %10s %8s\n' measure program floor ratio
printf '%-28s %9.2fs %9.2fs %8.2f\n' "export-csv, $rows rows" "$cli_csv" "$sql_csv" "$(ratio "$cli_csv" "$sql_csv")"
printf '%-28s %9.2fs %9.2fs %8.2f\n' "backup vs zip -8" "$cli_bak" "$zip_bak" "$(ratio "$cli_bak" "$zip_bak")"
if [ -n "$out" ]; then
  printf '%s\t%s\t%s\t-\n' "export-csv vs sqlite3 -csv, $rows rows" "$cli_csv" "$sql_csv" > "$out"
  printf '%s\t%s\t%s\t-\n' "backup vs zip -8" "$cli_bak" "$zip_bak" >> "$out"
fi
