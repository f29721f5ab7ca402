// The built program as a process: it starts on the sample character under
// the offscreen platform, leaves through File Exit, ends with status 0 and
// writes no error report.
#include <sys/wait.h>

#include "ProgramTestSupport.h"

TEST(SmokeTest, TheProgramOpensTheSampleAndExitsCleanly) {
  char module[4096] = {0};
  GetModuleFileNameA(nullptr, module, sizeof(module));
  const std::filesystem::path bin = std::filesystem::path(module).parent_path();
  const std::filesystem::path program = bin / "Vesk";
  ASSERT_TRUE(std::filesystem::exists(program));
  const std::filesystem::path errorReport = bin / "Log" / "Error.txt";
  std::filesystem::remove(errorReport);

  char pattern[] = "/tmp/vesk_smoke_XXXXXX";
  const std::string work = mkdtemp(pattern);
  const std::string sample = std::string(VESK_SAMPLES_DIR) + "/figure.vko";
  const std::string command = "cd '" + work + "' && VESK_EXIT_AFTER_START=1 QT_QPA_PLATFORM=offscreen '" +
                              program.string() + "' '" + sample + "' > output.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(errorReport));
  // The profile was written where the program was started, with the sample
  // as the most recent file.
  std::ifstream profile(work + "/Vesk.INI", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_NE(text.find("figure.vko"), std::string::npos) << text;
  std::filesystem::remove_all(work);
}
