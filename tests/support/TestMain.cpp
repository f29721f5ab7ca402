// The entry point of every test program. ctest runs each test case as a
// process of its own, many at once: each process gets a report folder of its
// own, so no two share the run-state reports or the lock that guards them
// (the platform takes VESK_LOG_FOLDER in place of the Log folder next to the
// program, and programs a test starts inherit it).
#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"

int main(int argc, char** argv) {
  testsupport::TempFolder logFolder("vesk_log_");
  setenv("VESK_LOG_FOLDER", logFolder.Path().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
