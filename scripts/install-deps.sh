#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need (or the packages
# named as arguments), and nothing when they are all there already. Works as root or through
# sudo, and waits for another apt.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins        # the window (Qt 6 Widgets) and its offscreen platform
  qt6-svg-dev                         # renders the program's icon from its SVG
  libgtest-dev libbenchmark-dev       # tests and benchmarks
  fonts-wine fonts-liberation2        # the window's 8-point sans-serif face and its fall-back
  locales                             # locale sources for the number-format tests
  nlohmann-json3-dev                  # the console runner's JSON report
  python3-jsonschema                  # checks that report against reports/report.schema.json
  libxml2-utils                       # xmllint, which checks the JUnit export against its schema
  xvfb xdotool                        # the window losing a real X server, in the tests
  dbus-x11 at-spi2-core               # a desktop's session bus and accessibility bridge, which
                                      # the tests run beside as on a user's machine
  help2man man-db bash-completion     # the man pages, their check, and the completion's test
  desktop-file-utils appstream file   # check the installed menu entry, metainfo and icons
  dpkg-dev                            # the Debian package's dependencies (dpkg-shlibdeps)
)

# Named groups, each written once here, for the scripts that need more than the above; any
# other argument is a package's name.
group_windows=(
  cmake ninja-build g++ nlohmann-json3-dev  # the cross build, nlohmann's headers serving it too
  g++-mingw-w64-x86-64-posix                # by name: the metapackage would add win32 threads
  librsvg2-bin                              # draws the program's icon for its resources
)
group_wine=(wine64 fonts-wine xvfb x11-utils xdotool)  # the Windows programs run and shown
group_windows_tests=(googletest python3-jsonschema)    # GoogleTest's sources, the report's check
group_windows_packages=(nsis zip unzip python3)        # the installer and the zip, and their check

if [ "$#" -gt 0 ]; then
  packages=()
  for name in "$@"; do
    case $name in
      windows) packages+=("${group_windows[@]}") ;;
      wine) packages+=("${group_wine[@]}") ;;
      windows-tests) packages+=("${group_windows_tests[@]}") ;;
      windows-packages) packages+=("${group_windows_packages[@]}") ;;
      *) packages+=("$name") ;;
    esac
  done
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
# Another apt may hold the lists lock for a while; the dpkg lock is waited for by apt itself.
for attempt in $(seq 1 30); do
  if "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq; then
    break
  fi
  [ "$attempt" -eq 30 ] && exit 1
  sleep 10
done
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
  "${missing[@]}"
