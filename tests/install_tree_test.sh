#!/usr/bin/env bash
# install_tree_test.sh CHECK BUILD_DIR [EXPECTED_LIST]: installs the build into a scratch prefix
# and checks what a desktop and a packager will read there.
#   files     - the installed files are exactly those of EXPECTED_LIST, the icons have the
#               sizes their folders promise, the menu entry starts an installed program and
#               names the installed icon, and the metainfo names the menu entry;
#   validate  - desktop-file-validate and appstreamcli accept the menu entry and the metainfo;
#   man       - the man pages render without warnings, the console runner's shows every
#               option its --help lists.
set -euo pipefail

check=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

app_id=org.tandrel.ThreadsBenchmark
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

case $check in
  files)
    expected=$3
    actual=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
    if ! diff -u <(LC_ALL=C sort "$expected") <(printf '%s\n' "$actual"); then
      fail "the installed files differ from $expected (- expected, + installed)"
    fi
    for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
      size=$(basename "$(dirname "$(dirname "$png")")")  # 16x16
      description=$(file -b "$png")
      [[ $description == "PNG image data, ${size/x/ x }, 8-bit/color RGBA"* ]] ||
        fail "$png is not a ${size} RGBA PNG: $description"
    done
    exec_line=$(grep '^Exec=' "$desktop" | cut -d= -f2 | cut -d' ' -f1)
    [ -x "$prefix/bin/$exec_line" ] || fail "Exec=$exec_line is not an installed program"
    icon=$(grep '^Icon=' "$desktop" | cut -d= -f2)
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
      fail "Icon=$icon names no installed icon"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
      fail "the metainfo does not launch $app_id.desktop"
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
    # The package's licence and the one the metainfo names: the same, and the text in full.
    copyright=$prefix/share/doc/tandrel-threads/copyright
    grep -qx 'License: MIT' "$copyright" || fail "the copyright file names no MIT licence"
    grep -q '<project_license>MIT</project_license>' "$metainfo" ||
      fail "the metainfo names no MIT licence"
    diff <(sed -n '/^Permission/,$p' "$(dirname "$0")/../LICENSE") \
      <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') >/dev/null ||
      fail "the copyright file does not hold the licence's text"
    ;;
  validate)
    desktop-file-validate "$desktop"
    appstreamcli validate --no-net --explain "$metainfo"
    ;;
  man)
    for page in "$prefix"/share/man/man1/*.1.gz; do
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
      [ -z "$warnings" ] || fail "man reports on $page: $warnings"
    done
    page=$prefix/share/man/man1/tandrel-bench-cli.1.gz
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
    options=$("$prefix/bin/tandrel-bench-cli" --help | grep -oE '^ +(-[A-Za-z0-9], )?--[a-z0-9-]+' |
      grep -oE -- '--[a-z0-9-]+')
    [ -n "$options" ] || fail "--help lists no options"
    for option in $options; do
      grep -qe "$option" <<<"$text" || fail "the man page does not show $option"
    done
    grep -q 'tandrel-bench-cli - run the threads benchmark in the console' <<<"$text" ||
      fail "the man page has no NAME line"
    ;;
  *)
    fail "unknown check $check"
    ;;
esac
echo "PASS: $check"
