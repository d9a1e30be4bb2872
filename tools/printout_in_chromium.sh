#!/usr/bin/env bash
# Renders a printed time sheet page the way the browser prints it: a PDF, its
# text, and a screenshot, with headless Chromium in a profile of its own.
#   tools/printout_in_chromium.sh /tmp/shots/HourlogPrint.htm /tmp/shots/printout
set -euo pipefail
page=${1:?page}
out=${2:?output base name}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
flags=(--headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$profile")
# A page that starts the print dialog on load yields no PDF in a headless
# browser: render a copy without the automatic print.
copy="$profile/page.htm"
sed 's/onload="javascript:print();"/onload=""/' "$page" > "$copy"
url="file://$copy"
chromium "${flags[@]}" --print-to-pdf="$out.pdf" --no-pdf-header-footer "$url" 2>/dev/null
chromium "${flags[@]}" --screenshot="$out.png" --window-size=1100,1500 "$url" 2>/dev/null
pdfinfo "$out.pdf" | grep -E '^(Pages|Page size)'
pdftotext -layout "$out.pdf" "$out.txt"
echo "wrote $out.pdf, $out.txt and $out.png"
