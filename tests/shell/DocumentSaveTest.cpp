// Saving the document, joint and motion files over their targets: what may
// not be replaced is refused with a message naming it, a replaced file keeps
// its permissions, a link is saved through, and no save opens a name that
// was planted in advance or leaves a file of its own behind, and a save takes
// away what saves of its file that were killed left behind.
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "../support/KilledSave.h"
#include "ProgramHost.h"
#include "crtio.h"
#include "ShellTestSupport.h"

namespace {

struct SaveKind {
  const char* name;
  const char* extension;
  const char* refusal;  // the message's text beside the file's name
  std::function<int(CVeskDoc&, const std::string&)> save;
};

const SaveKind kSaves[] = {
    {"document", "vko", "に書き込めません", [](CVeskDoc& doc, const std::string& path) {
       return static_cast<int>(doc.OnSaveDocument(path.c_str()));
     }},
    {"joints", "VKJ", "ファイルの書き込みに失敗しました",
     [](CVeskDoc& doc, const std::string& path) { return doc.SaveVkj(path.c_str()); }},
    {"motions", "VKM", "ファイルの書き込みに失敗しました",
     [](CVeskDoc& doc, const std::string& path) { return doc.SaveVkm(path.c_str()); }},
};

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class DocumentSaveTest : public ShellTest {
 protected:
  // The names in a folder, sorted.
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Without a program around it (no host, so nothing typed in any pane) a
// changed document still asks its question and closes.
TEST_F(DocumentSaveTest, WithoutAHostADocumentAsksItsQuestionAndCloses) {
  ASSERT_EQ(gpProgramHost, nullptr);
  auto* doc = new CVeskDoc;
  ASSERT_TRUE(doc->OnNewDocument());
  doc->SetModifiedFlag(TRUE);
  EXPECT_TRUE(doc->SaveModified());  // answered neither Yes nor Cancel: closed unsaved
  EXPECT_EQ(boxes_.size(), 1u);
  doc->OnCloseDocument();
}

TEST_F(DocumentSaveTest, TargetsThatMayNotBeReplacedAreRefusedWithAMessageNamingThem) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  for (const SaveKind& kind : kSaves) {
    SCOPED_TRACE(kind.name);
    const std::string folder = dir_ + "/" + kind.name;
    std::filesystem::create_directories(folder + "/shut");
    const std::string locked = folder + "/locked." + kind.extension;
    std::ofstream(locked) << "old";
    chmod(locked.c_str(), 0444);  // also refused for the administrator
    chmod((folder + "/shut").c_str(), 0555);
    for (const std::string& target : {locked, folder + "/shut/new." + kind.extension}) {
      SCOPED_TRACE(target);
      boxes_.clear();
      EXPECT_EQ(kind.save(doc, target), 0);
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_NE(boxes_[0].find(target), std::string::npos);
      EXPECT_NE(boxes_[0].find(kind.refusal), std::string::npos);
    }
    EXPECT_EQ(ReadFile(locked), "old");
    EXPECT_EQ(ModeOf(locked), 0444u);
    EXPECT_EQ(Names(folder), (std::vector<std::string>{std::string("locked.") + kind.extension, "shut"}));
    EXPECT_TRUE(std::filesystem::is_empty(folder + "/shut"));
    chmod((folder + "/shut").c_str(), 0755);
  }
}

// A disk without room: every save names the file and says why, the file on
// disk stays whole and nothing is left beside it; with room again the same
// save goes through.
TEST_F(DocumentSaveTest, ASaveOntoAFullDiskNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  for (const SaveKind& kind : kSaves) {
    SCOPED_TRACE(kind.name);
    const std::string folder = dir_ + "/" + kind.name;
    std::filesystem::create_directories(folder);
    const std::string old = folder + "/old." + kind.extension;
    std::ofstream(old) << "old";
    for (const std::string& target : {old, folder + "/new." + kind.extension}) {
      SCOPED_TRACE(target);
      boxes_.clear();
      VeskSetFullDiskForTest(TRUE);
      const int result = kind.save(doc, target);
      VeskSetFullDiskForTest(FALSE);
      EXPECT_EQ(result, 0);
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0], std::string("ファイルの書き込みに失敗しました\n") + target + "\nディスクの空きが足りません");
    }
    EXPECT_EQ(ReadFile(old), "old");
    EXPECT_EQ(Names(folder), (std::vector<std::string>{std::string("old.") + kind.extension}));
    boxes_.clear();
    EXPECT_EQ(kind.save(doc, old), 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(ReadFile(old), "old");
  }
}

TEST_F(DocumentSaveTest, ASavedFileKeepsItsPermissionsAndALinkedFileIsSavedThrough) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  for (const SaveKind& kind : kSaves) {
    SCOPED_TRACE(kind.name);
    const std::string folder = dir_ + "/" + kind.name;
    std::filesystem::create_directories(folder + "/real");
    const std::string real = folder + "/real/hero." + kind.extension;
    const std::string link = folder + "/hero." + kind.extension;
    std::ofstream(real) << "old";
    chmod(real.c_str(), 0600);
    std::filesystem::create_symlink(real, link);
    // The name a save once wrote through, planted as a link to another file.
    const std::string victim = folder + "/victim.txt";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, real + ".vesktmp");

    boxes_.clear();
    EXPECT_EQ(kind.save(doc, link), 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    const std::string saved = ReadFile(real);
    EXPECT_NE(saved.find(" Object format V00.70 ASCII"), std::string::npos) << saved.substr(0, 40);
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_EQ(Names(folder + "/real"), (std::vector<std::string>{std::string("hero.") + kind.extension,
                                                                  std::string("hero.") + kind.extension + ".vesktmp"}));
  }
}

TEST_F(DocumentSaveTest, ASaveRemovesWhatKilledSavesOfItsFileLeftAndKeepsTheUsersFiles) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  for (const SaveKind& kind : kSaves) {
    SCOPED_TRACE(kind.name);
    const std::string folder = dir_ + "/" + kind.name;
    std::filesystem::create_directories(folder);
    const std::string name = std::string("hero.") + kind.extension;
    const std::string target = folder + "/" + name;
    ASSERT_EQ(kind.save(doc, target), 1);
    const std::string killed = testsupport::KilledSave(target);
    const std::string killedOther = testsupport::KilledSave(folder + "/other." + kind.extension);
    ASSERT_FALSE(killed.empty());
    ASSERT_FALSE(killedOther.empty());
    std::ofstream(target + ".bak") << "user";
    std::ofstream(target + ".Ab12Cd.vesktmp") << "user";

    boxes_.clear();
    EXPECT_EQ(kind.save(doc, target), 1);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Names(folder), (std::vector<std::string>{name, name + ".Ab12Cd.vesktmp", name + ".bak",
                                                       std::filesystem::path(killedOther).filename().string()}));
  }
}

}  // namespace
