# Sourced by the Windows test scripts, beside virtual-display.sh. start_wine_prefix NAME
# [OVERRIDES] makes a fresh private Wine prefix in the temporary folder, so that nothing from an
# earlier run or from the user's own Wine (registry values, settings) reaches the tests; exports
# WINEPREFIX and Wine's quiet settings; starts the prefix's server and initialises it, before any
# test runs: Wine's background services would otherwise start with the first test and keep its
# output pipe open. stop_wine_prefix stops the server and removes the prefix: call it from the
# caller's clean-up. Sets `wine` and `wineserver` to the programs' paths.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

start_wine_prefix() {
  local name=$1 overrides=${2:-}
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
  export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=${overrides:+,$overrides}"
  unset WAYLAND_DISPLAY
  "$wineserver" -p
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  # With no window manager on the display, Wine draws the frames itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

stop_wine_prefix() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
