#!/usr/bin/env bash
# Runs the tests of what runs on several threads under ThreadSanitizer (not
# part of CI): the motion preview's player, and the edit views drawn together
# on the render workers.
#   tests/tsan/run.sh [gtest filter] [test program]
#   tests/tsan/run.sh 'ViewsTogetherTest.*:RenderWorkersTest.*' render_tests
# Builds only the test program (default panes_tests) and the libraries the
# program loads, with the sanitizer, in their own folder (BUILD_DIR, default
# build-tsan), then runs the tests with the suppressions in
# tests/tsan/tsan.supp. The
# sanitizer's reports go to $BUILD_DIR/tsan-logs; the script fails when
# there is any.
# Mesa's software renderer draws on the calling thread (LP_NUM_THREADS=0):
# its own worker threads are not instrumented and only slow the run down.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR=${BUILD_DIR:-build-tsan}
FILTER=${1:-'PreviewTest.*:PreviewPanelTest.*'}
PROGRAM=${2:-panes_tests}
FLAGS=-fsanitize=thread

# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja ${CMAKE_ARGS:-} -DVESK_BENCH=OFF \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" \
  -DCMAKE_SHARED_LINKER_FLAGS="$FLAGS" -DCMAKE_MODULE_LINKER_FLAGS="$FLAGS"
cmake --build "$BUILD_DIR" --target "$PROGRAM" Rotavel Vidrel

SUPPRESSIONS="$PWD/tests/tsan/tsan.supp"
LOGS="$(cd "$BUILD_DIR" && pwd)/tsan-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
status=0
(
  cd "$BUILD_DIR/bin"
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LP_NUM_THREADS=0 \
    TSAN_OPTIONS="suppressions=$SUPPRESSIONS log_path=$LOGS/report second_deadlock_stack=1" \
    "./$PROGRAM" --gtest_filter="$FILTER"
) || status=$?

reports=$(cat "$LOGS"/report.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer' || true)
echo "ThreadSanitizer reports: $reports (in $LOGS)"
if [ "$reports" -ne 0 ]; then
  grep -h '^SUMMARY: ThreadSanitizer' "$LOGS"/report.* | sort | uniq -c
  exit 1
fi
exit "$status"
