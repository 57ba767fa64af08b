# A private X server for the tests that make real windows (bash, sourced):
#
#   source scripts/xvfb.sh
#   kelvo_xvfb_start DIR || exit 1     # sets and exports DISPLAY, sets xvfb_pid
#   ...
#   kelvo_xvfb_stop
#
# Xvfb picks a free display and writes its number once it is ready; DIR holds that number and
# the server's log.
kelvo_xvfb_start() {
  local dir=$1 fd
  exec {fd}>"$dir/display"
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec {fd}>&-
  for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! [ -s "$dir/display" ]; then
    echo "Xvfb did not start:"
    cat "$dir/xvfb.log"
    return 1
  fi
  DISPLAY=:$(tr -d '[:space:]' <"$dir/display")
  export DISPLAY
}

kelvo_xvfb_stop() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  fi
  return 0
}
