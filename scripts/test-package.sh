#!/usr/bin/env bash
# test-package.sh [BUILD_DIR]: packs a built tree (default: a fresh build by scripts/package.sh)
# into the Debian package, installs it with apt on this machine, runs the console runner from
# /usr/bin and removes the package again. Needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [ "$#" -gt 0 ]; then
  build=$1
  (cd "$build" && cpack -G DEB >/dev/null)
else
  bash scripts/package.sh >/dev/null
  build=build/package
fi
debs=("$build"/tandrel-threads_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one package in $build: ${debs[*]}"
deb=$(realpath "${debs[0]}")
echo "==== $deb"

version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
[[ $version =~ ^[0-9]+\.[0-9]+ ]] || fail "package version '$version'"
# Read from the binaries by dpkg-shlibdeps: the C library, and Qt for the window.
for library in libc6 libstdc++6 libqt6widgets6 libqt6svg6; do
  [[ $depends == *"$library "* || $depends == *"$library," ]] ||
    fail "Depends lacks $library: $depends"
done

if dpkg-query -W -f='${Status}' tandrel-threads 2>/dev/null | grep -q 'install ok installed'; then
  fail "tandrel-threads is installed already; remove it first"
fi
export DEBIAN_FRONTEND=noninteractive
remove() {
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 remove -y -qq tandrel-threads >/dev/null
}
trap remove EXIT
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "$deb" >/dev/null

[ "$(command -v tandrel-bench-cli)" = /usr/bin/tandrel-bench-cli ] ||
  fail "tandrel-bench-cli is not on the PATH from /usr/bin"
# The package and the program both take their version from project(); this catches a program
# that stops reporting it, or a package built from another tree than the program.
/usr/bin/tandrel-bench-cli --version | grep -qx "tandrel-bench-cli v$version" ||
  fail "--version says '$(/usr/bin/tandrel-bench-cli --version)', the package $version"
output=$(/usr/bin/tandrel-bench-cli -w fib -n 20)
grep -q '^Fib(20) thread time (s), ' <<<"$output" || fail "no Fib(20) result line in: $output"
for file in /usr/bin/tandrel-threads /usr/share/applications/org.tandrel.ThreadsBenchmark.desktop \
  /usr/share/man/man1/tandrel-bench-cli.1.gz; do
  [ -e "$file" ] || fail "$file is not installed"
done
man -w tandrel-bench-cli >/dev/null || fail "man does not find tandrel-bench-cli"

trap - EXIT
remove
[ ! -e /usr/bin/tandrel-bench-cli ] || fail "removing the package left /usr/bin/tandrel-bench-cli"
echo "PASS: package installs, runs and removes"
