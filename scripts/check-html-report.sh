#!/usr/bin/env bash
# Opens the HTML reports the console runner writes in a real browser (Debian's Chromium,
# headless, in a network namespace with no network at all) and checks that each renders with
# its charts and without a console message, then keeps a screenshot of the run's page for
# the README. Usage: check-html-report.sh BUILD_DIR [SCREENSHOT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: check-html-report.sh BUILD_DIR [SCREENSHOT]}
screenshot=${2:-}
bash scripts/install-deps.sh chromium imagemagick util-linux

cli=$PWD/$build/cli/tandrel-bench-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-html.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data

# A run, a run against the one before it, a comparison of both and the history.
"$cli" -q --no-warnings -w both -n 27 -i 4 --json "$work/first.json" --export-html "$work/run.html" >/dev/null
"$cli" -q --no-warnings -w both -n 27 -i 4 --baseline @last --export-html "$work/baseline.html" >/dev/null
"$cli" --compare @-1 @last "$work/first.json" --export-html "$work/compare.html" >/dev/null
"$cli" --history --export-html "$work/history.html" >/dev/null

browse() {
  # As root Chromium needs --no-sandbox; its start script and D-Bus may print harmless lines,
  # so only the page's own console messages are looked for.
  timeout 120 unshare -n chromium --headless --no-sandbox --disable-gpu --enable-logging=stderr \
    --v=0 "$@" 2>>"$work/browser.log"
}

status=0
check_page() {
  local page=$1 min_charts=$2
  : >"$work/browser.log"
  browse --dump-dom "file://$work/$page" >"$work/dom.html"
  local charts
  charts=$(grep -o '<svg class="chart"' "$work/dom.html" | wc -l)
  if [ "$charts" -lt "$min_charts" ]; then
    echo "FAIL: $page rendered $charts charts, expected at least $min_charts" >&2
    status=1
  fi
  if grep -E 'CONSOLE|Refused to' "$work/browser.log" >&2; then
    echo "FAIL: $page logged console messages" >&2
    status=1
  fi
  if grep -Eq '(src|href)=|url\(|https?:' "$work/$page"; then
    echo "FAIL: $page refers to something outside itself" >&2
    status=1
  fi
  echo "$page: $charts charts"
}

check_page run.html 4
check_page baseline.html 5
check_page compare.html 2
check_page history.html 2

: >"$work/browser.log"
browse --window-size=1000,2400 --hide-scrollbars --screenshot="$work/run.png" "file://$work/run.html" \
  >/dev/null
colours=$(convert "$work/run.png" -format %k info:)
echo "run.html screenshot: $colours colours"
if [ "$colours" -lt 50 ]; then
  echo "FAIL: the run's page looks blank ($colours colours)" >&2
  status=1
fi
if [ -n "$screenshot" ]; then
  cp "$work/run.png" "$screenshot"
fi
[ "$status" -eq 0 ] && echo "HTML reports: 4 pages checked in Chromium"
exit "$status"
