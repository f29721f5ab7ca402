// The battery of damaged files: many single bytes of the sample files
// changed at places drawn with a seed, each copy opened through the
// document's own command, counting the messages that name a line and how
// many of them name the damaged line (or, by the rule for counts, the line of
// the count whose block holds the damage). CTest runs a small sample of a
// fixed seed; the battery proper is run by hand, for example
//   VESK_DAMAGE_FLIPS=1000 VESK_DAMAGE_SEED=61 build/bin/shell_tests --gtest_filter='DamageBattery*'
// and prints its figures and the first misplaced messages.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "DGImportOption.h"
#include "DamagedFiles.h"
#include "FileCommandTestSupport.h"

namespace {

using damaged_files::Damage;

int EnvNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? std::atoi(value) : fallback;
}

const std::string kSamples = VESK_TEST_DATA_DIR "/../../samples/";

}  // namespace

class DamageBatteryTest : public FileCommandTest {
 protected:
  using Loader = std::function<void(CVeskDoc& doc, const std::string& path)>;

  struct Figures {
    int copies = 0, messages = 0, located = 0, atDamage = 0, atCount = 0, misplaced = 0;
  };

  // Opens each damaged copy through the command and sorts its messages.
  Figures Run(const char* format, const std::string& original, Loader load) {
    const int flips = EnvNumber("VESK_DAMAGE_FLIPS", 25);
    const unsigned seed = static_cast<unsigned>(EnvNumber("VESK_DAMAGE_SEED", 61));
    const std::string path = dir_ + "/damaged." + format;
    // The undamaged file, for looking at the places the battery names.
    if (const char* keep = std::getenv("VESK_DAMAGE_KEEP")) WriteText(std::string(keep) + "/sound." + format, original);
    // Messages the sound file gives as well (a texture it lacks) are not
    // the damage's.
    WriteText(path, original);
    boxes_.clear();
    {
      CVeskDoc doc;
      load(doc, path);
    }
    const std::vector<std::string> sound = boxes_;
    Figures figures;
    int shown = 0;
    const bool showCounts = EnvNumber("VESK_DAMAGE_SHOW_COUNTS", 0) != 0;
    for (const Damage& damage : damaged_files::ChangedBytes(original, seed, flips)) {
      WriteText(path, damage.text);
      boxes_.clear();
      {
        CVeskDoc doc;
        load(doc, path);
      }
      ++figures.copies;
      for (const std::string& message : boxes_) {
        if (std::find(sound.begin(), sound.end(), message) != sound.end()) continue;
        ++figures.messages;
        const long long line = damaged_files::MessageLine(message);
        if (line == 0) continue;
        ++figures.located;
        const bool atDamage = damaged_files::IsDamagedLine(damage, line);
        const bool atCount = !atDamage && damaged_files::IsCountLineOfDamagedBlock(damage, message, line);
        figures.atDamage += atDamage;
        figures.atCount += atCount;
        figures.misplaced += !atDamage && !atCount;
        if (!atDamage && (!atCount || showCounts)) {
          if (shown++ < 30) {
            std::string oneLine = message;
            std::replace(oneLine.begin(), oneLine.end(), '\n', '|');
            std::printf("%s, %s (line %lld): %s\n", format, damage.what.c_str(),
                        damaged_files::LineOf(damage.text, damage.at), oneLine.c_str());
          }
        }
      }
    }
    std::printf(
        "%s, seed %u: %d damaged copies, %d messages, %d located: %d at the damaged line, %d at a count's line, "
        "%d elsewhere\n",
        format, seed, figures.copies, figures.messages, figures.located, figures.atDamage, figures.atCount,
        figures.misplaced);
    return figures;
  }

  // The sample character and the joint and motion files it saves.
  std::string SampleDocument() { return ReadFile(kSamples + "figure.vko"); }
  std::string SampleSaved(int (CVeskDoc::*save)(LPCSTR), const char* name) {
    CVeskDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument((kSamples + "figure.vko").c_str()));
    const std::string path = dir_ + "/figure." + name;
    EXPECT_EQ((doc.*save)(path.c_str()), 1);
    return ReadFile(path);
  }

  // Every message names a line; of the system's own formats, 98% name the
  // damaged line and the rest, by the rule, a count's line.
  static void Expect(const Figures& figures, bool ownFormat = true) {
    EXPECT_EQ(figures.located, figures.messages);
    EXPECT_GT(figures.located, 0);
    if (!ownFormat) return;
    EXPECT_GE(figures.atDamage * 100, figures.located * 98);
    EXPECT_EQ(figures.misplaced, 0);
  }
};

TEST_F(DamageBatteryTest, DocumentMessagesNameTheDamagedLine) {
  Expect(Run("vko", SampleDocument(), [](CVeskDoc& doc, const std::string& path) { doc.OnOpenDocument(path.c_str()); }));
}

TEST_F(DamageBatteryTest, JointFileMessagesNameTheDamagedLine) {
  Expect(Run("vkj", SampleSaved(&CVeskDoc::SaveVkj, "vkj"),
             [](CVeskDoc& doc, const std::string& path) { doc.LoadVkj(path.c_str()); }));
}

TEST_F(DamageBatteryTest, MotionFileMessagesNameTheDamagedLine) {
  Expect(Run("vkm", SampleSaved(&CVeskDoc::SaveVkm, "vkm"),
             [](CVeskDoc& doc, const std::string& path) { doc.LoadVkm_Add(path.c_str()); }));
}

TEST_F(DamageBatteryTest, MetasequoiaMessagesNameTheDamagedLine) {
  CDGInportOption_MQO::ResetStoredValues();
  Expect(Run("mqo", ReadFile(kSamples + "figure.mqo"),
             [](CVeskDoc& doc, const std::string& path) { doc.LoadMesh(path.c_str()); }),
         false);
}
