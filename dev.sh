#!/usr/bin/env bash
# Sets up what Vesk needs on a Debian machine, builds it and runs it.
#   ./dev.sh test   install what is missing, build, run every test
#   ./dev.sh run    install what is missing, build, start the editor on the sample
#                   character (or on the files given after "run")
#   ./dev.sh build  install what is missing, build
# BUILD_DIR (default build) and CMAKE_ARGS (extra configure options) may be set.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev libegl-dev libgles-dev libglu1-mesa-dev
  libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  libassimp-dev
  python3
  fonts-ipafont-gothic fonts-ipafont-mincho
  libc6 locales
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

BUILD_DIR=${BUILD_DIR:-build}
build() {
  install_missing
  # shellcheck disable=SC2086
  cmake -S . -B "$BUILD_DIR" -G Ninja ${CMAKE_ARGS:-}
  cmake --build "$BUILD_DIR"
}

case "${1:-test}" in
  build) build ;;
  test)
    build
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -j "$(nproc)"
    ;;
  run)
    build
    if [ ! -x "$BUILD_DIR/bin/Vesk" ]; then
      echo "The editor is not built yet in this version." >&2
      exit 1
    fi
    # Without a file of its own, the editor opens the sample character.
    if [ $# -gt 1 ]; then
      exec "$BUILD_DIR/bin/Vesk" "${@:2}"
    fi
    exec "$BUILD_DIR/bin/Vesk" "$PWD/samples/figure.vko"
    ;;
  *) echo "usage: $0 [test|run|build]" >&2; exit 2 ;;
esac
