# Sourced by scripts/test, scripts/run and scripts/bench: one Wine prefix per build tree, one persistent
# wineserver, an Xvfb display when there is none, and clean-up by process id on exit.
# Expects BUILD_DIR to be set; WINE_CPU, when set, pins the wineserver to that processor.
WINE_PIDS=()
export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

wine_session_stop() {
  local pid
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  for pid in "${WINE_PIDS[@]}"; do kill "$pid" >/dev/null 2>&1 || true; done
  for pid in "${WINE_PIDS[@]}"; do wait "$pid" >/dev/null 2>&1 || true; done
  WINE_PIDS=()
}

wine_session_start_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local fdfile; fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" </dev/null >/dev/null 2>&1 &
  WINE_PIDS+=($!)
  local i
  for i in $(seq 1 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$fdfile" | tr -d '[:space:]')"
  rm -f "$fdfile"
}

wine_session_start() {
  trap wine_session_stop EXIT
  trap 'exit 130' INT TERM
  wine_session_start_display
  mkdir -p "$WINEPREFIX"
  # A wineserver started implicitly by a test would keep ctest's pipes open: start it first.
  ${WINE_CPU:+taskset -c "$WINE_CPU"} wineserver -f -p </dev/null >/dev/null 2>&1 &
  WINE_PIDS+=($!)
  sleep 0.3
  if [ ! -f "$WINEPREFIX/.prefix-ready" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    wine wineboot -i </dev/null >/dev/null 2>&1
    # No crash dialog (it would block forever); a virtual desktop so windows open and close fast.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1024x768 /f </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.prefix-ready"
  else
    # Starts the prefix's services with our output redirected, so no test program hands its
    # stdout to them (ctest would wait for that pipe forever).
    wine wineboot </dev/null >/dev/null 2>&1
  fi
  # One hidden window for the whole run keeps the virtual desktop from closing between tests.
  if [ -f "$BUILD_DIR/bin/desktop_keeper.exe" ]; then
    wine "$BUILD_DIR/bin/desktop_keeper.exe" 7200 </dev/null >/dev/null 2>&1 &
    WINE_PIDS+=($!)
  fi
}
