# Sourced by scripts/test, scripts/run and scripts/bench: installs what is missing, then configures
# and builds the tree. Expects ROOT; sets BUILD_DIR (default <root>/build) and JOBS (default: every
# processor), which limits the parallel build jobs.
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
JOBS=${JOBS:-$(nproc)}

# configure_and_build [target ...]: every target when none is named. On failure prints the
# relevant part of the log and returns 1.
configure_and_build() {
  "$ROOT/scripts/setup"
  mkdir -p "$BUILD_DIR"
  if ! cmake -S "$ROOT" -B "$BUILD_DIR" >"$BUILD_DIR/configure.log" 2>&1; then
    cat "$BUILD_DIR/configure.log"
    return 1
  fi
  local targets=()
  local t
  for t in "$@"; do targets+=(--target "$t"); done
  if ! cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}" >"$BUILD_DIR/build.log" 2>&1; then
    grep -E -A3 'error|Error' "$BUILD_DIR/build.log" | head -120
    echo "build failed (full log: $BUILD_DIR/build.log)"
    return 1
  fi
}
