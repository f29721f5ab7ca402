// The built program as a process: it starts on the sample character under
// the offscreen platform, leaves through File Exit, ends with status 0 and
// writes no error report (into a report folder of its own: other test
// processes write theirs at the same time).
#include <sys/wait.h>

#include "ProgramTestSupport.h"
#include "TempFolder.h"

TEST(SmokeTest, TheProgramOpensTheSampleAndExitsCleanly) {
  char module[4096] = {0};
  GetModuleFileNameA(nullptr, module, sizeof(module));
  const std::filesystem::path bin = std::filesystem::path(module).parent_path();
  const std::filesystem::path program = bin / "Vesk";
  ASSERT_TRUE(std::filesystem::exists(program));

  const testsupport::TempFolder work("vesk_smoke_");
  const std::filesystem::path log = work.Path() / "Log";
  std::filesystem::create_directory(log);
  const std::string sample = std::string(VESK_SAMPLES_DIR) + "/figure.vko";
  const std::string command = "cd '" + work.Path().string() + "' && VESK_LOG_FOLDER='" + log.string() +
                              "' VESK_EXIT_AFTER_START=1 QT_QPA_PLATFORM=offscreen '" + program.string() + "' '" +
                              sample + "' > output.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << testsupport::ReadAll((work.Path() / "output.txt").string());
  EXPECT_FALSE(std::filesystem::exists(log / "Error.txt")) << testsupport::ReadAll((log / "Error.txt").string());
  // The profile was written where the program was started, with the sample
  // as the most recent file.
  const std::string text = testsupport::ReadAll((work.Path() / "Vesk.INI").string());
  EXPECT_NE(text.find("figure.vko"), std::string::npos) << text;
}
