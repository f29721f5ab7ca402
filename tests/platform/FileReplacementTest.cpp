// Saving by replacing a whole file, reading only from regular files, and
// libraries checked before the loader maps them.
#include <elf.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/KilledSave.h"
#include "../support/TempFolder.h"
#include "crtio.h"
#include "winbase.h"

namespace fs = std::filesystem;
using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

class FileReplacementTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (m_folder.Path() / name).string(); }

  // Everything in the folder, sorted: a refused or failed save leaves no file behind.
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The whole save: a new file with the content, put in place.
  bool Replace(const std::string& target, const std::string& content) {
    std::string temporary;
    if (!CrtCreateReplacement(target.c_str(), temporary)) return false;
    WriteAll(temporary, content);
    const bool done = CrtCommitReplacement(temporary.c_str(), target.c_str());
    if (!done) DeleteFileA(temporary.c_str());
    return done;
  }

  static size_t OpenDescriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }

  testsupport::TempFolder m_folder{"vesk-replace-"};
};

TEST_F(FileReplacementTest, TheNewContentReplacesTheFileAndKeepsItsPermissions) {
  for (mode_t mode : {0600, 0640, 0755}) {
    SCOPED_TRACE(mode);
    const std::string target = Path("doc.vko");
    WriteAll(target, "old");
    chmod(target.c_str(), mode);
    ASSERT_TRUE(Replace(target, "new"));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ModeOf(target), mode);
    EXPECT_EQ(Names(m_folder.Path()), std::vector<std::string>{"doc.vko"});
  }
  // A new file gets the bits of any new file of the process.
  const mode_t mask = umask(027);
  ASSERT_TRUE(Replace(Path("fresh.vko"), "new"));
  EXPECT_EQ(umask(mask), 027u);  // and the process's mask is left as it was
  EXPECT_EQ(ModeOf(Path("fresh.vko")), 0640u);
}

TEST_F(FileReplacementTest, TargetsThatMayNotBeReplacedAreRefusedBeforeAnythingIsMade) {
  // Also for the administrator, whom no access check stops.
  WriteAll(Path("locked.vko"), "old");
  chmod(Path("locked.vko").c_str(), 0444);
  fs::create_directories(Path("shut"));
  chmod(Path("shut").c_str(), 0555);
  fs::create_directories(Path("folder.vko"));
  ASSERT_EQ(mkfifo(Path("pipe.vko").c_str(), 0644), 0);
  const std::vector<std::string> before = Names(m_folder.Path());
  for (const char* name : {"locked.vko", "shut/new.vko", "folder.vko", "pipe.vko", "missing/new.vko"}) {
    SCOPED_TRACE(name);
    std::string temporary = "left over";
    EXPECT_FALSE(CrtCreateReplacement(Path(name).c_str(), temporary));
    EXPECT_TRUE(temporary.empty());
  }
  EXPECT_EQ(Names(m_folder.Path()), before);
  EXPECT_TRUE(fs::is_empty(Path("shut")));
  EXPECT_EQ(ReadAll(Path("locked.vko")), "old");
  chmod(Path("shut").c_str(), 0755);
}

// No name, or none a file can have: refused, and nothing is looked at.
TEST_F(FileReplacementTest, AMissingNameIsRefused) {
  std::string temporary = "left over";
  errno = 0;
  EXPECT_FALSE(CrtCreateReplacement(nullptr, temporary));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(temporary.empty());
  errno = 0;
  EXPECT_FALSE(CrtCreateReplacement("", temporary));
  EXPECT_EQ(errno, EINVAL);

  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), temporary));
  for (const auto& [from, to] : {std::pair<const char*, const char*>{nullptr, target.c_str()},
                                 std::pair<const char*, const char*>{temporary.c_str(), nullptr}}) {
    errno = 0;
    EXPECT_FALSE(CrtCommitReplacement(from, to));
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(ReadAll(target), "old");
  DeleteFileA(temporary.c_str());
}

// The new file cannot be put in place (a folder took the target's name in
// the meantime): the save fails and the target is left as it is.
TEST_F(FileReplacementTest, ANewFileThatCannotBePutInPlaceFailsTheSave) {
  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  std::string temporary;
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), temporary));
  WriteAll(temporary, "new");
  fs::remove(target);
  fs::create_directories(Path("doc.vko/inside"));
  EXPECT_FALSE(CrtCommitReplacement(temporary.c_str(), target.c_str()));
  EXPECT_TRUE(fs::is_directory(Path("doc.vko/inside")));
  EXPECT_EQ(ReadAll(temporary), "new");
  DeleteFileA(temporary.c_str());

  // A new file's name taken by a folder: the folder is not put in place.
  const std::string fresh = Path("fresh.vko");
  ASSERT_TRUE(CrtCreateReplacement(fresh.c_str(), temporary));
  fs::remove(temporary);
  fs::create_directory(temporary);
  EXPECT_FALSE(CrtCommitReplacement(temporary.c_str(), fresh.c_str()));
  EXPECT_FALSE(fs::exists(fresh));
  fs::remove(temporary);
}

// The new file cannot be made although the folder allows it (the process has
// no descriptor left): the save fails and leaves nothing behind.
TEST_F(FileReplacementTest, ANewFileThatCannotBeMadeFailsTheSave) {
  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  // One file made and dropped first: the process has looked itself up.
  std::string first;
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), first));
  DeleteFileA(first.c_str());
  const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit none = limit;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  std::string temporary = "left over";
  errno = 0;
  const BOOL made = CrtCreateReplacement(target.c_str(), temporary);
  const int reason = errno;
  setrlimit(RLIMIT_NOFILE, &limit);
  EXPECT_FALSE(made);
  EXPECT_EQ(reason, EMFILE);
  EXPECT_TRUE(temporary.empty());
  EXPECT_EQ(Names(m_folder.Path()), std::vector<std::string>{"doc.vko"});
}

// The replacement keeps the owner and the group of the file it replaces;
// only the administrator may give a file away, so only it can see this.
TEST_F(FileReplacementTest, TheNewFileKeepsTheOwnerAndTheGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only the administrator may give a file away";
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  struct Case {
    uid_t owner;
    gid_t group;
  };
  for (const Case c : {Case{uid, gid}, Case{4321, gid}, Case{uid, 4322}, Case{4321, 4322}}) {
    SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
    const std::string target = Path("doc.vko");
    WriteAll(target, "old");
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    chmod(target.c_str(), 0640);
    ASSERT_TRUE(Replace(target, "new"));
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner);
    EXPECT_EQ(info.st_gid, c.group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
}

TEST_F(FileReplacementTest, ALinkIsSavedThroughAndStaysALink) {
  fs::create_directories(Path("real"));
  WriteAll(Path("real/doc.vko"), "old");
  chmod(Path("real/doc.vko").c_str(), 0600);
  fs::create_symlink("real/doc.vko", Path("link.vko"));
  fs::create_symlink(Path("link.vko"), Path("chain.vko"));
  ASSERT_TRUE(Replace(Path("chain.vko"), "new"));
  EXPECT_TRUE(fs::is_symlink(Path("link.vko")));
  EXPECT_TRUE(fs::is_symlink(Path("chain.vko")));
  EXPECT_EQ(ReadAll(Path("real/doc.vko")), "new");
  EXPECT_EQ(ModeOf(Path("real/doc.vko")), 0600u);
  EXPECT_EQ(Names(Path("real")), std::vector<std::string>{"doc.vko"});

  // A link to a write-protected file is refused like the file.
  chmod(Path("real/doc.vko").c_str(), 0400);
  std::string temporary;
  EXPECT_FALSE(CrtCreateReplacement(Path("link.vko").c_str(), temporary));
  EXPECT_EQ(ReadAll(Path("real/doc.vko")), "new");
}

// A chain of 39 links is followed to its file; one link more and the save
// takes it for a loop, before anything is made.
TEST_F(FileReplacementTest, AChainOfLinksIsFollowedUpToItsLimit) {
  WriteAll(Path("end.vko"), "old");
  for (const int links : {39, 40}) {
    SCOPED_TRACE(links);
    std::string next = "end.vko";
    for (int k = links; k >= 1; --k) {
      const std::string name = std::to_string(links) + "-" + std::to_string(k);
      fs::create_symlink(next, Path(name));
      next = name;
    }
    std::string temporary;
    errno = 0;
    const bool made = CrtCreateReplacement(Path(next).c_str(), temporary);
    EXPECT_EQ(made, links == 39);
    if (!made) { EXPECT_EQ(errno, ELOOP); }
    if (made) {
      WriteAll(temporary, "new");
      EXPECT_TRUE(CrtCommitReplacement(temporary.c_str(), Path(next).c_str()));
    }
  }
  EXPECT_EQ(ReadAll(Path("end.vko")), "new");
  EXPECT_TRUE(fs::is_symlink(Path("39-1")));
}

TEST_F(FileReplacementTest, EverySaveMakesItsOwnNewFileAndNeverOpensAPlantedName) {
  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  WriteAll(Path("victim.txt"), "keep");
  // Names a save once used, planted in advance: a link to another file and a
  // temporary left by a save that was killed.
  fs::create_symlink(Path("victim.txt"), target + ".vesktmp");
  WriteAll(Path("doc.vko.stale.vesktmp"), "stale");

  std::string first, second;
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), first));
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), second));
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(fs::path(name).parent_path(), m_folder.Path());
    EXPECT_FALSE(fs::is_symlink(name));
    EXPECT_EQ(ModeOf(name), 0600u);  // nobody else reads a half-written file
  }
  // Created exclusively: a name that exists already is never given out.
  EXPECT_NE(first, target + ".vesktmp");
  WriteAll(first, "new");
  ASSERT_TRUE(CrtCommitReplacement(first.c_str(), target.c_str()));
  DeleteFileA(second.c_str());
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_EQ(ReadAll(Path("victim.txt")), "keep");
  EXPECT_EQ(ReadAll(Path("doc.vko.stale.vesktmp")), "stale");
}

// The machine's part of a temporary's name "<target>.<host>-<pid>-<start>-XXXXXX.vesktmp",
// from one the platform made; the test checks the rest of the form there.
struct TemporaryName {
  std::string host;
  std::string pid;
  std::string start;
};

// When this process started, in clock ticks: the 22nd field of its stat
// line, the 20th after the command's closing parenthesis.
std::string StartOfThisProcess() {
  const std::string line = ReadAll("/proc/self/stat");
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  std::string field;
  for (int i = 0; i < 20; ++i) fields >> field;
  return field;
}

TemporaryName SplitTemporary(const std::string& temporary, const std::string& prefix) {
  const std::string name = fs::path(temporary).filename().string();
  EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
  const std::string rest = name.substr(prefix.size());
  const size_t first = rest.find('-');
  const size_t second = rest.find('-', first + 1);
  const size_t third = rest.find('-', second + 1);
  EXPECT_NE(third, std::string::npos) << name;
  EXPECT_EQ(rest.substr(third + 1).size(), std::string("XXXXXX.vesktmp").size()) << name;
  return {rest.substr(0, first), rest.substr(first + 1, second - first - 1), rest.substr(second + 1, third - second - 1)};
}

TEST_F(FileReplacementTest, ASaveRemovesTheTemporariesOfItsTargetThatKilledSavesLeftAndNothingElse) {
  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  WriteAll(Path("victim.txt"), "keep");

  // This process is saving the target now: its new file is alive.
  std::string live;
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), live));
  const TemporaryName own = SplitTemporary(live, "doc.vko.");
  EXPECT_EQ(own.pid, std::to_string(getpid()));
  EXPECT_EQ(own.start, StartOfThisProcess());
  // So is another program.
  testsupport::SaveInProgress running(target);
  ASSERT_FALSE(running.Temporary().empty());
  EXPECT_EQ(SplitTemporary(running.Temporary(), "doc.vko.").pid, std::to_string(running.Pid()));
  // Two saves killed half-way, one of them of another file.
  const std::string killed = testsupport::KilledSave(target);
  const std::string killedOther = testsupport::KilledSave(Path("other.vko"));
  ASSERT_FALSE(killed.empty());
  ASSERT_FALSE(killedOther.empty());
  const std::string dead = SplitTemporary(killed, "doc.vko.").pid;
  const std::string deadWriter = own.host + "-" + dead + "-" + own.start + "-";
  // This process's number with another start: a writer that died, whose
  // number was given to this process.
  const std::string reused = "doc.vko." + own.host + "-" + own.pid + "-" + own.start + "1-Ab12Cd.vesktmp";
  WriteAll(Path(reused), "half");

  // The user's files and what only looks like a temporary of ours stay: other
  // names, the form of older versions, another machine's writer, a link or a
  // folder under a temporary's name.
  const std::string otherHost = (own.host == "00000000" ? "00000001" : "00000000");
  const std::vector<std::string> kept = {
      "doc.vko.bak",
      "doc.vko.Ab12Cd.vesktmp",
      "doc.vko.stale.vesktmp",
      "doc.vko." + deadWriter + "Ab12Cd.vesktmp.txt",
      "doc.vko." + deadWriter + "Ab12.vesktmp",
      "doc.vko." + otherHost + "-" + dead + "-" + own.start + "-Ab12Cd.vesktmp",
      "doc.vkox." + deadWriter + "Ab12Cd.vesktmp",
      "xdoc.vko." + deadWriter + "Ab12Cd.vesktmp",
  };
  for (const std::string& name : kept) WriteAll(Path(name), "user");
  fs::create_symlink(Path("victim.txt"), Path("doc.vko." + deadWriter + "Link00.vesktmp"));
  fs::create_directories(Path("doc.vko." + deadWriter + "Fold00.vesktmp"));

  const size_t descriptors = OpenDescriptors();
  ASSERT_TRUE(Replace(target, "new"));
  EXPECT_EQ(OpenDescriptors(), descriptors);  // every writer's start is read and closed
  EXPECT_EQ(ReadAll(target), "new");
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(Path(reused)));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(running.Temporary()));
  EXPECT_TRUE(fs::exists(killedOther));
  for (const std::string& name : kept) EXPECT_EQ(ReadAll(Path(name)), "user") << name;
  EXPECT_TRUE(fs::is_symlink(Path("doc.vko." + deadWriter + "Link00.vesktmp")));
  EXPECT_TRUE(fs::is_directory(Path("doc.vko." + deadWriter + "Fold00.vesktmp")));
  EXPECT_EQ(ReadAll(Path("victim.txt")), "keep");

  // Once the other program is gone too, the next save takes its file away.
  running.Kill();
  ASSERT_TRUE(Replace(target, "newer"));
  EXPECT_FALSE(fs::exists(running.Temporary()));
  EXPECT_TRUE(fs::exists(live));
  DeleteFileA(live.c_str());
}

// A live writer whose start cannot be read now (the process has a descriptor
// for the folder's listing and none to read the start with) may be the one
// that named the file: the file stays. Once the start is read and differs,
// the number belongs to a new process and the file goes.
TEST_F(FileReplacementTest, AWriterWhoseStartCannotBeReadKeepsItsTemporary) {
  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  std::string first;
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), first));  // the process has looked itself up
  const TemporaryName own = SplitTemporary(first, "doc.vko.");
  DeleteFileA(first.c_str());
  const std::string reused = Path("doc.vko." + own.host + "-" + own.pid + "-" + own.start + "1-Ab12Cd.vesktmp");
  WriteAll(reused, "half");

  const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit one = limit;
  one.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &one), 0);
  std::string temporary;
  const BOOL made = CrtCreateReplacement(target.c_str(), temporary);
  setrlimit(RLIMIT_NOFILE, &limit);
  ASSERT_TRUE(made);
  DeleteFileA(temporary.c_str());
  EXPECT_TRUE(fs::exists(reused));

  ASSERT_TRUE(Replace(target, "new"));
  EXPECT_FALSE(fs::exists(reused));
}

// A writer this user may not signal (another user's process, here the
// machine's first one) still lives: a temporary naming it stays. Run as an
// ordinary user, in a child when the tests run as the administrator.
TEST_F(FileReplacementTest, AWriterThatMayNotBeSignalledKeepsItsTemporary) {
  const std::string target = Path("doc.vko");
  std::string first;
  WriteAll(target, "old");
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), first));
  const TemporaryName own = SplitTemporary(first, "doc.vko.");
  DeleteFileA(first.c_str());
  fs::remove(target);
  chmod(m_folder.Path().c_str(), 0777);
  const std::string other = Path("doc.vko." + own.host + "-1-0-Ab12Cd.vesktmp");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    if (kill(1, 0) == 0 || errno != EPERM) _exit(3);
    WriteAll(target, "old");
    WriteAll(other, "half");
    std::string temporary;
    if (!CrtCreateReplacement(target.c_str(), temporary)) _exit(4);
    unlink(temporary.c_str());
    _exit(fs::exists(other) ? 0 : 5);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "this user may signal the first process";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Each part of a temporary's name is read up to its limit and no further: a
// name one step past it is not ours and stays. A writer whose start could not
// be read when it named its file (start 0) is taken as alive while a process
// has its number: anything uncertain stays.
TEST_F(FileReplacementTest, OnlyTheExactFormOfADeadWritersTemporaryIsRemoved) {
  const std::string target = Path("doc.vko");
  WriteAll(target, "old");
  std::string live;
  ASSERT_TRUE(CrtCreateReplacement(target.c_str(), live));
  const TemporaryName own = SplitTemporary(live, "doc.vko.");
  const std::string killed = testsupport::KilledSave(Path("gone.vko"));
  ASSERT_FALSE(killed.empty());
  const std::string dead = SplitTemporary(killed, "gone.vko.").pid;
  ASSERT_LE(dead.size(), 9u);
  const std::string padded10 = std::string(10 - dead.size(), '0') + dead;
  struct Row {
    std::string writer;  // what follows "<host>-"
    bool removed;
  };
  const Row rows[] = {
      {dead + "-" + own.start + "-Ab12Cd", true},
      {padded10 + "-" + own.start + "-Ab12Cd", true},  // ten digits
      {"0" + padded10 + "-" + own.start + "-Ab12Cd", false},
      {"0-" + own.start + "-Ab12Cd", false},  // no process has number 0
      {"2147483647-" + own.start + "-Ab12Cd", true},  // the largest number, never in use
      {"2147483648-" + own.start + "-Ab12Cd", false},
      {dead + "-1" + std::string(19, '0') + "-Ab12Cd", true},  // twenty digits
      {dead + "-1" + std::string(20, '0') + "-Ab12Cd", false},
      {dead + "--Ab12Cd", false},
      {dead + "-0-Ab12Cd", true},       // start unknown, number free
      {own.pid + "-0-Ab12Cd", false},   // start unknown, number alive
      {dead + "-" + own.start + "-Ab12C", false},
      {dead + "-" + own.start + "-Ab12Cde", false},
      {dead + "-" + own.start + "-09AZaz", true},  // the ends of each range
      {dead + "-" + own.start + "-_b12Cd", false},
      {dead + "-" + own.start + "-Ab+2Cd", false},
      {dead + "-" + own.start + "-Ab@2Cd", false},
      {dead + "-" + own.start + "-Ab{2Cd", false},
      {dead + "-" + own.start + "-Ab_2Cd", false},
      {dead + "-" + own.start + "-Ab12C_", false},
      {dead + "-" + own.start + "-Ab12Cd-", false},
      {dead + "-" + own.start + "Ab12Cd", false},
  };
  for (const Row& row : rows) WriteAll(Path("doc.vko." + own.host + "-" + row.writer + ".vesktmp"), "half");
  // This machine's tag in capitals is another machine's (when it has a letter at all).
  std::string upperHost = own.host;
  for (char& c : upperHost) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string upper = "doc.vko." + upperHost + "-" + dead + "-" + own.start + "-Ab12Cd.vesktmp";
  if (upperHost != own.host) WriteAll(Path(upper), "user");

  ASSERT_TRUE(Replace(target, "new"));
  for (const Row& row : rows)
    EXPECT_EQ(fs::exists(Path("doc.vko." + own.host + "-" + row.writer + ".vesktmp")), !row.removed) << row.writer;
  EXPECT_EQ(fs::exists(Path(upper)), upperHost != own.host);
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(killed));  // another target's
  DeleteFileA(live.c_str());
}

TEST_F(FileReplacementTest, TemporariesOfLongNamesAreToldApartByTheirTarget) {
  // Too long to carry the target's name: the temporary names it by a hash.
  const std::string longTarget = Path(std::string(220, 'a') + ".vko");
  const std::string otherTarget = Path(std::string(220, 'b') + ".vko");
  const std::string killed = testsupport::KilledSave(longTarget);
  const std::string killedOther = testsupport::KilledSave(otherTarget);
  ASSERT_FALSE(killed.empty());
  ASSERT_FALSE(killedOther.empty());
  EXPECT_LT(fs::path(killed).filename().string().size(), 255u);
  EXPECT_EQ(fs::path(killed).parent_path(), m_folder.Path());

  ASSERT_TRUE(Replace(longTarget, "new"));
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(killedOther));
  ASSERT_TRUE(Replace(otherTarget, "new"));
  EXPECT_FALSE(fs::exists(killedOther));
  EXPECT_EQ(Names(m_folder.Path()), (std::vector<std::string>{fs::path(longTarget).filename().string(),
                                                              fs::path(otherTarget).filename().string()}));
}

TEST_F(FileReplacementTest, OnlyRegularFilesAreOpenedForReading) {
  WriteAll(Path("doc.vko"), "Vesk");
  fs::create_symlink(Path("doc.vko"), Path("link.vko"));
  ASSERT_EQ(mkfifo(Path("pipe.vko").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", Path("zero.vko"));
  fs::create_directories(Path("folder.vko"));
  for (const char* mode : {"rb", "rt"}) {
    SCOPED_TRACE(mode);
    FILE* file = CrtFileOpen(Path("link.vko").c_str(), mode);
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);
    std::fclose(file);
    // A pipe no one writes to is turned away at once instead of holding the
    // caller; a device that never ends is not read at all.
    for (const char* name : {"pipe.vko", "zero.vko", "folder.vko"}) {
      SCOPED_TRACE(name);
      errno = 0;
      EXPECT_EQ(CrtFileOpen(Path(name).c_str(), mode), nullptr);
      EXPECT_NE(errno, 0);
    }
  }
  EXPECT_TRUE(CrtIsRegularFile(Path("link.vko").c_str()));
  EXPECT_FALSE(CrtIsRegularFile(Path("pipe.vko").c_str()));
  EXPECT_FALSE(CrtIsRegularFile(Path("zero.vko").c_str()));
  EXPECT_FALSE(CrtIsRegularFile(Path("folder.vko").c_str()));
}

// The test program's own library, copied and then damaged.
std::string TestLibrary() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
  return (fs::path(std::string(path, length)).parent_path() / "VeskTestLibA.so").string();
}

TEST_F(FileReplacementTest, DamagedLibrariesAreRefusedBeforeTheLoaderMapsThem) {
  const std::string whole = ReadAll(TestLibrary());
  ASSERT_GT(whole.size(), 1000u);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Cut half-way through what the loader maps: the loadable segments end
  // well before the file does (its symbols and debugging information follow).
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  uint64_t mapped = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, whole.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD) mapped = std::max<uint64_t>(mapped, segment.p_offset + segment.p_filesz);
  }
  ASSERT_GT(mapped, 1000u);
  std::vector<Case> cases = {
      {"half.so", whole.substr(0, mapped / 2)},
      {"last byte.so", whole.substr(0, mapped - 1)},
      {"header.so", whole.substr(0, 64)},
      {"empty.so", ""},
  };
  std::string machine = whole;
  machine[18] = 40;  // e_machine: ARM
  machine[19] = 0;
  cases.push_back({"machine.so", machine});
  std::string wide = whole;
  wide[4] = 1;  // 32-bit class
  cases.push_back({"class.so", wide});
  std::string big = whole;
  big[5] = 2;  // big-endian
  cases.push_back({"endian.so", big});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(Path(c.name), c.bytes);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(Path(c.name).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  }
  // The undamaged copy loads.
  WriteAll(Path("whole.so"), whole);
  HMODULE module = LoadLibraryA(Path("whole.so").c_str());
  ASSERT_NE(module, nullptr);
  FreeLibrary(module);
}

}  // namespace
