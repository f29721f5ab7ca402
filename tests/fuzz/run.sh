#!/usr/bin/env bash
# Builds the libFuzzer targets of the file readers with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in a build folder of their own, then runs each
# for a bounded number of runs (and at most 40 seconds each) over the format
# fixtures of tests/data/formats.
#   tests/fuzz/run.sh [runs per target]      (default 20000)
# FUZZ_BUILD_DIR (default build-fuzz) may be set.
set -euo pipefail
cd "$(dirname "$0")/../.."

RUNS=${1:-20000}
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}

if ! command -v clang++ >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang
fi

# The platform layer is built without optimisation to keep the build short;
# tests/fuzz/CMakeLists.txt optimises the readers and the model themselves.
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DVESK_FUZZ=ON -DVESK_SANITIZE=ON -DVESK_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_vko fuzz_vkj fuzz_vkm fuzz_mqo

# The platform layer starts Qt when it loads; the readers need no display.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

DATA=tests/data/formats
status=0
for reader in vko vkj vkm mqo; do
  # New inputs go into a scratch corpus in the build folder; the fixtures
  # stay as they are.
  scratch="$BUILD_DIR/fuzz-corpus/$reader"
  seeds="$BUILD_DIR/fuzz-seeds/$reader"
  mkdir -p "$scratch" "$seeds"
  cp "$DATA"/*."$reader" "$seeds"/ 2>/dev/null || true
  echo "== fuzz_$reader: $RUNS runs"
  if ! "$BUILD_DIR/bin/fuzz_$reader" -runs="$RUNS" -max_len=8192 -max_total_time=40 -timeout=10 \
      -rss_limit_mb=2048 -dict=tests/fuzz/"$reader".dict -print_final_stats=1 "$scratch" "$seeds" 2>&1 | tail -n 12; then
    status=1
  fi
done
exit $status
