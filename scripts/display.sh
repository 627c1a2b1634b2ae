# Sourced: start_display gives the shell a DISPLAY (an Xvfb of its own when
# none is set); stop_display ends what start_display started.
start_display() {
  if [ -n "$DISPLAY" ]; then return; fi
  local n=97
  while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  QIR_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}
stop_display() {
  if [ -n "$QIR_XVFB_PID" ]; then kill "$QIR_XVFB_PID" 2>/dev/null; wait "$QIR_XVFB_PID" 2>/dev/null; fi
  QIR_XVFB_PID=""
}
