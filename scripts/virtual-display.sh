# Sourced by the Windows test scripts. start_virtual_display starts Xvfb on the first free
# display number, exports DISPLAY and sets xvfb_pid for the caller's clean-up: a window cannot
# be created without a display, and the tests must not draw on the user's screen.
start_virtual_display() {
  local display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
}
