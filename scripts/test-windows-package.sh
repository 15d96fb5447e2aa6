#!/usr/bin/env bash
# Makes the Windows packages (scripts/package-windows.sh) and uses them under Wine as a Windows
# user would, in a private Wine prefix with a virtual display, removed afterwards:
#   the installer, silently: the files, the Start menu link, the Apps & features entry; the
#   installed console runner and window run; a second install replaces the first in place,
#   also in a folder the user chose; the uninstaller, as Apps & features starts it, leaves
#   nothing of its own and keeps the user's reports;
#   the zip: its files, and both programs run from the unpacked folder.
# Usage: scripts/test-windows-package.sh [build-dir]   (default build/windows-release)
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
build_dir=${1:-build/windows-release}

bash scripts/install-deps.sh wine windows-packages
bash scripts/package-windows.sh "$build_dir" >/dev/null
packages=$(realpath "$build_dir/packages")
icon=$(realpath "$build_dir/resources/tandrel-threads.ico")
setup=$(echo "$packages"/tandrel-threads-*-setup.exe)
zip=$(echo "$packages"/tandrel-threads-*-win64.zip)
[ -f "$setup" ] && [ -f "$zip" ] || { echo "FAILED: no packages in $packages"; exit 1; }
version=${setup##*/tandrel-threads-}
version=${version%-setup.exe}
packed=$(date +%s)

work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-package-test.XXXXXX")
source scripts/virtual-display.sh
source scripts/wine-prefix.sh
xvfb_pid=
cleanup() {
  stop_wine_prefix
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display
# winemenubuilder off: it would copy the Start menu link into this Linux user's own
# application menu.
start_wine_prefix tandrel-wine-package winemenubuilder.exe=d
prefixed=$(date +%s)

# From here on a failed check is counted and the checks go on.
set +e
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
cd "$work"  # Wine takes an absolute Unix path for one on the current drive: use relative ones

drive_c=$WINEPREFIX/drive_c
program_files=$drive_c/'Program Files/Tandrel Threads'
link=$drive_c/'ProgramData/Microsoft/Windows/Start Menu/Programs/Tandrel Threads Benchmark.lnk'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TandrelThreads'
installed_files=$(printf '%s\n' LICENSE.txt README.txt tandrel-bench-cli.exe tandrel-threads.exe \
  uninstall.exe)
# %LOCALAPPDATA%: the profile Wine made for this Unix user.
local_appdata=$drive_c/users/$(id -un)/AppData/Local

files_in() { (cd "$1" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
# One value of the uninstall key as reg prints it: "    Name    REG_SZ    value".
reg_value() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
key_exists() { "$wine" reg query "$key" >/dev/null 2>&1; }

# The console runner as a user runs it: status 0 and the result line.
check_cli() {
  local exe=$1 where=$2
  "$wine" "$exe" -w fib -n 20 >cli-out.txt 2>cli-err.txt
  local status=$?
  [ "$status" -eq 0 ] || fail "$where: the console runner exited with $status: $(cat cli-err.txt)"
  grep -q '^Fib(20) thread time (s), ' cli-out.txt ||
    fail "$where: no result line in: $(tr -d '\r' <cli-out.txt)"
  "$wine" "$exe" --version | grep -F "$version" >/dev/null || fail "$where: --version does not say $version"
}

# The window opens on the display and closes when asked, as a user closes it, with status 0.
check_window() {
  local where=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$! found=
  # The start-up report measures the processor's clock over a second; Wine's first window of a
  # session waits for Wine's desktop process, ~11 s on a loaded machine.
  for _ in $(seq 1 600); do
    found=$(xdotool search --name '^Tandrel Thread Benchmark' 2>/dev/null | sed -n 1p)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$found" ]; then
    fail "$where: the window did not open"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  # WM_CLOSE to the program's windows, as the close box sends.
  "$wine" taskkill /im tandrel-threads.exe >/dev/null 2>&1 || fail "$where: taskkill failed"
  local status=
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$where: the window did not close within 10 s"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" && status=0 || status=$?
  [ "$status" -eq 0 ] || fail "$where: the window program exited with $status"
}

# The uninstall command Apps & features runs, then its copy in %TEMP%, which does the work
# after the command itself has returned: waited for until the entry is gone.
uninstall_quietly() {
  local command program
  command=$(reg_value QuietUninstallString)
  [[ $command == '"'*'" '* ]] || { fail "QuietUninstallString: '$command'"; return; }
  # "PROGRAM" ARGUMENTS: Wine would quote the whole line again if it went through cmd /c.
  program=${command#\"}
  program=${program%%\"*}
  # shellcheck disable=SC2086  # the arguments split as Windows splits them: no quotes there
  "$wine" "$program" ${command#\"*\" } >/dev/null 2>&1 || fail "'$command' failed"
  for _ in $(seq 1 120); do
    key_exists || return 0
    sleep 0.5
  done
  fail "the uninstall entry was still there 60 s after '$command'"
}

echo "==== installer: $(basename "$setup") ($(stat -c %s "$setup") bytes)"
# Its version resource and icon: the version in UTF-16 after ProductVersion, and every image of
# the program's .ico stored unchanged.
python3 - "$setup" "$version" "$icon" <<'PY' || fail "the installer's version resource or icon"
import struct, sys
exe = open(sys.argv[1], "rb").read()
version = sys.argv[2]
u16 = lambda s: s.encode("utf-16-le")
at = exe.find(u16("ProductVersion"))
assert at >= 0, "no ProductVersion"
assert exe.find(u16(version + "\0"), at) - at < 64, "ProductVersion is not " + version
ico = open(sys.argv[3], "rb").read()
_, _, count = struct.unpack_from("<HHH", ico, 0)
for i in range(count):
    size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
    assert ico[offset:offset + size] in exe, "icon image %d is missing" % i
PY

"$wine" "$setup" /S || fail "setup /S exited with $?"
[ "$(files_in "$program_files")" = "$installed_files" ] ||
  fail "installed files: $(files_in "$program_files" | tr '\n' ' ')"
[ -f "$link" ] || fail "no Start menu link"
# The link points at the window program (its path is stored in UTF-16 or in the ANSI code page).
{ strings -a "$link"; strings -a -el "$link"; } | grep -Fi 'Tandrel Threads\tandrel-threads.exe' >/dev/null ||
  fail "the Start menu link does not start tandrel-threads.exe"
[ "$(reg_value DisplayName)" = "Tandrel Threads Benchmark" ] || fail "DisplayName: $(reg_value DisplayName)"
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(reg_value DisplayVersion)"
[ "$(reg_value Publisher)" = "The Tandrel Threads Benchmark developers" ] ||
  fail "Publisher: $(reg_value Publisher)"
[ "$(reg_value DisplayIcon)" = 'C:\Program Files\Tandrel Threads\tandrel-threads.exe,0' ] ||
  fail "DisplayIcon: $(reg_value DisplayIcon)"
[ "$(reg_value UninstallString)" = '"C:\Program Files\Tandrel Threads\uninstall.exe"' ] ||
  fail "UninstallString: $(reg_value UninstallString)"
[ "$(reg_value QuietUninstallString)" = '"C:\Program Files\Tandrel Threads\uninstall.exe" /S' ] ||
  fail "QuietUninstallString: $(reg_value QuietUninstallString)"
[ "$(reg_value NoModify)" = 0x1 ] && [ "$(reg_value NoRepair)" = 0x1 ] || fail "NoModify, NoRepair"
# In KiB: within 10 % of what the files take.
size_kib=$(($(reg_value EstimatedSize)))
actual_kib=$(($(du -sb "$program_files" | cut -f1) / 1024))
[ $((size_kib * 10)) -ge $((actual_kib * 9)) ] && [ $((size_kib * 10)) -le $((actual_kib * 11)) ] ||
  fail "EstimatedSize $size_kib KiB for $actual_kib KiB of files"

check_cli 'C:\Program Files\Tandrel Threads\tandrel-bench-cli.exe' "installed"
check_window "installed" "$wine" 'C:\Program Files\Tandrel Threads\tandrel-threads.exe'

# An earlier version in place (a file of it changed here), the user's reports beside it and
# where the program keeps its history: the second install renews the file and keeps the rest.
echo "earlier version" >"$program_files/README.txt"
echo '{"mine": 1}' >"$program_files/my-report.json"
mkdir -p "$local_appdata/Tandrel Threads/history"
echo '{"mine": 2}' >"$local_appdata/Tandrel Threads/history/report.json"
"$wine" "$setup" /S || fail "the second setup /S exited with $?"
unzip -p "$zip" '*/README.txt' | cmp -s - "$program_files/README.txt" ||
  fail "installing again did not replace README.txt"
[ -f "$program_files/my-report.json" ] || fail "installing again removed the user's report"
[ "$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s |
  grep -cE '^ +DisplayName +REG_SZ +Tandrel Threads Benchmark')" -eq 1 ] ||
  fail "not exactly one Apps & features entry"

uninstall_quietly
[ "$(files_in "$program_files")" = my-report.json ] ||
  fail "left after uninstalling: $(files_in "$program_files" | tr '\n' ' ')"
[ ! -e "$link" ] || fail "the Start menu link is left"
[ -f "$local_appdata/Tandrel Threads/history/report.json" ] || fail "the history was removed"
rm -rf "$program_files" "$local_appdata/Tandrel Threads"

# A folder of the user's choice is kept by the next install, and the uninstaller removes it.
# NSIS reads /D= only unquoted, and Wine quotes an argument with a space: none in this one.
chosen=$drive_c/Tools/TandrelThreads
"$wine" "$setup" /S '/D=C:\Tools\TandrelThreads' || fail "setup /S /D= exited with $?"
"$wine" "$setup" /S || fail "setup /S over the chosen folder exited with $?"
[ "$(files_in "$chosen")" = "$installed_files" ] ||
  fail "files in the chosen folder: $(files_in "$chosen" | tr '\n' ' ')"
[ ! -e "$program_files" ] || fail "installing again went to Program Files, not to the chosen folder"
uninstall_quietly
[ ! -e "$chosen" ] || fail "the chosen folder is left after uninstalling"
[ ! -e "$link" ] || fail "the Start menu link is left"
installed=$(date +%s)

echo "==== portable: $(basename "$zip") ($(stat -c %s "$zip") bytes)"
unzip -q "$zip" -d portable
folder=$(basename "$zip" .zip)
[ "$(files_in portable)" = "$(printf '%s\n' "$folder"/{LICENSE.txt,README.txt,tandrel-bench-cli.exe,tandrel-threads.exe})" ] ||
  fail "zip holds: $(files_in portable | tr '\n' ' ')"
grep -q $'\r$' "portable/$folder/README.txt" || fail "README.txt has no CR LF line ends"
grep -q "^MIT License" "portable/$folder/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
check_cli "portable/$folder/tandrel-bench-cli.exe" "unpacked"
check_window "unpacked" "$wine" "portable/$folder/tandrel-threads.exe"

echo "test-windows-package: packages $((packed - started)) s, Wine prefix $((prefixed - packed)) s," \
  "installer $((installed - prefixed)) s, zip $(($(date +%s) - installed)) s"
[ "$failures" -eq 0 ] && echo "all Windows package checks passed"
exit "$failures"
