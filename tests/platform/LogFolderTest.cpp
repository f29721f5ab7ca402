// Where the reports go: next to a program that may write there, into the
// user's state folder for an installed program that may not, and into the
// folder the environment names for the running program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "TempFolder.h"
#include "vesk_folders.h"
#include "winbase.h"

namespace {
namespace fs = std::filesystem;

std::string LogFolderOf(const std::string& programFolder) {
  char buffer[MAX_PATH];
  DWORD length = VeskGetLogFolder(programFolder.c_str(), buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string("(none)");
}

class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program = m_temp.Path() / "program";
    m_state = m_temp.Path() / "state";
    m_home = m_temp.Path() / "home";
    for (const fs::path& folder : {m_program, m_state, m_home}) {
      fs::create_directory(folder);
      // The unprivileged user below may write the user's folders.
      fs::permissions(folder, fs::perms::all);
    }
  }
  void TearDown() override { fs::permissions(m_program, fs::perms::owner_all); }

  // Installs the program: its folder (and its Log folder, when it has one)
  // can no longer be written.
  void Install() {
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec;
    if (fs::exists(m_program / "Log")) fs::permissions(m_program / "Log", readOnly);
    fs::permissions(m_program, readOnly);
  }

  // The answer for the program folder as an ordinary user sees it, with the
  // environment set as given (an empty value unsets): run in a child
  // process that drops root's right to write anywhere.
  std::string AsUser(const char* xdgStateHome, const char* home) const {
    int channel[2];
    if (pipe(channel) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
      close(channel[0]);
      auto set = [](const char* name, const char* value) {
        if (value && *value)
          setenv(name, value, 1);
        else
          unsetenv(name);
      };
      set("XDG_STATE_HOME", xdgStateHome);
      set("HOME", home);
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
      const std::string answer = LogFolderOf(m_program.string());
      const bool written = write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
      _exit(written ? 0 : 3);
    }
    close(channel[1]);
    std::string answer;
    char piece[256];
    for (ssize_t n; (n = read(channel[0], piece, sizeof piece)) > 0;) answer.append(piece, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return answer;
  }

  testsupport::TempFolder m_temp{"vesk_logfolder_"};
  fs::path m_program, m_state, m_home;
};

TEST_F(LogFolder, AProgramThatMayWriteReportsIntoItsOwnLogFolderWhichIsNeverMade) {
  EXPECT_EQ(AsUser(m_state.c_str(), m_home.c_str()), (m_program / "Log").string());
  EXPECT_FALSE(fs::exists(m_program / "Log"));
  fs::create_directory(m_program / "Log");
  fs::permissions(m_program / "Log", fs::perms::all);
  EXPECT_EQ(AsUser(m_state.c_str(), m_home.c_str()), (m_program / "Log").string());
  EXPECT_FALSE(fs::exists(m_state / "vesk"));
}

TEST_F(LogFolder, AnInstalledProgramReportsIntoTheUsersStateFolder) {
  struct Case {
    const char* what;
    bool withLog;
    std::string xdgStateHome;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_STATE_HOME", false, m_state.string(), m_state / "vesk" / "Log"},
      {"a read-only Log folder", true, m_state.string(), m_state / "vesk" / "Log"},
      {"no XDG_STATE_HOME", false, "", m_home / ".local" / "state" / "vesk" / "Log"},
      {"a relative XDG_STATE_HOME", false, "state", m_home / ".local" / "state" / "vesk" / "Log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(m_program, fs::perms::owner_all);
    fs::remove_all(m_program / "Log");
    if (c.withLog) fs::create_directory(m_program / "Log");
    Install();
    EXPECT_EQ(AsUser(c.xdgStateHome.c_str(), m_home.c_str()), c.expected.string());
    // Made for the reports, and kept to the user.
    EXPECT_TRUE(fs::is_directory(c.expected));
    EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

TEST_F(LogFolder, WithoutAStateFolderTheProgramsOwnLogFolderIsNamed) {
  Install();
  // No home and no state folder to make one in: nothing better to offer.
  EXPECT_EQ(AsUser("", ""), (m_program / "Log").string());
}

TEST_F(LogFolder, TheEnvironmentNamesTheRunningProgramsFolderOnly) {
  const char* own = std::getenv("VESK_LOG_FOLDER");
  ASSERT_NE(own, nullptr);
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
  const std::string programFolder = fs::path(std::string(path, length)).parent_path().string();
  EXPECT_EQ(LogFolderOf(programFolder), own);
  EXPECT_EQ(LogFolderOf(programFolder + "/"), own);
  EXPECT_EQ(LogFolderOf(m_program.string()), (m_program / "Log").string());
  // Windows' rule when the buffer is short: the size needed, nothing written.
  char shortBuffer[4] = "abc";
  EXPECT_EQ(VeskGetLogFolder(programFolder.c_str(), shortBuffer, sizeof shortBuffer), std::string(own).size() + 1);
  EXPECT_STREQ(shortBuffer, "abc");
}

}  // namespace
