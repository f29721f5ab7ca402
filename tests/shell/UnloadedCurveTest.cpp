// Keys whose curve plug-in is not installed: they keep their curve through
// opening, editing, undo, adding from a motion file and saving, the user is
// told once which plug-ins are missing, and installing the plug-in brings
// the curves back.
#include <map>

#include "DGOpMotionOpen.h"
#include "FileCommandTestSupport.h"
#include "FileIds.h"
#include "ListWalk.h"

namespace {

// The curve fields of the file's keys replaced in file order by the given
// ones (the rest keep theirs).
std::string WithCurves(const std::string& text, const std::vector<std::pair<int, std::string>>& curves) {
  // A key's curve fields as the writer puts them, in the document ("T_" names)
  // or the motion file.
  std::string out;
  size_t last = 0;
  size_t i = 0;
  for (size_t at = text.find("WType 0 "); at != std::string::npos; at = text.find("WType 0 ", at + 1)) {
    const std::string prefix = at >= 2 && text.compare(at - 2, 2, "T_") == 0 ? "T_" : "";
    const std::string name = prefix + "WName \"\"";
    const size_t nameAt = at + std::string("WType 0 ").size();
    if (text.compare(nameAt, name.size(), name) != 0) continue;
    const size_t start = at - prefix.size();
    const size_t end = nameAt + name.size();
    out += text.substr(last, start - last);
    out += i < curves.size() ? prefix + "WType " + std::to_string(curves[i].first) + " " + prefix + "WName \"" +
                                   curves[i].second + "\""
                             : text.substr(start, end - start);
    last = end;
    ++i;
  }
  return out + text.substr(last);
}

// (WTYPE, FNM) of every key by (joint, motion).
using Curves = std::map<std::pair<int, int>, std::pair<int, std::string>>;
Curves CurvesOf(CVeskDoc& doc) {
  Curves curves;
  for (int joint : {1, 2}) {
    for (int motion : {3, 7}) {
      CMEKeyFrameList* keys = doc.GetJointContainer()->GetKeyFrameList(joint, motion);
      if (keys == nullptr || keys->GetSize() != 1) continue;
      const ME_KEYFRAME& key = keys->GetAt(keys->GetHeadPosition());
      curves[{joint, motion}] = {key.WTYPE, key.FNM};
    }
  }
  return curves;
}

class UnloadedCurveTest : public FileCommandTest {
 protected:
  // Three curved keys naming a plug-in by two names, one key without a curve.
  const std::string kOtherName = R"(D:\Tools\Weight\EXW_OTHER.DLL)";
  const std::vector<std::pair<int, std::string>> kCurves = {{3, "Exw_Other.so"}, {1, "Exw_Other.so"}, {2, kOtherName}};

  void InstallUnderMissingName() {
    char exe[4096] = {0};
    GetModuleFileNameA(nullptr, exe, sizeof(exe));
    std::filesystem::copy_file(std::filesystem::path(exe).parent_path() / "Weight/Exw_Ovandir.so",
                               dir_ + "/Weight/Exw_Other.so");
  }

  static int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(UnloadedCurveTest, ADocumentKeepsCurvesOfAMissingPluginUntilItIsInstalled) {
  const std::string path = dir_ + "/curves.vko";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_TRUE(source.OnSaveDocument(path.c_str()));
  }
  const std::string written = WithCurves(ReadFile(path), kCurves);
  ASSERT_EQ(CountOf(written, "Exw_Other.so"), 2);
  WriteText(path, written);

  Curves asWritten;
  {
    CVeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    // One message for the open, each missing name once, the file named.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find(path), std::string::npos);
    EXPECT_EQ(CountOf(boxes_[0], "\nExw_Other.so"), 1);
    EXPECT_EQ(CountOf(boxes_[0], "\n" + kOtherName), 1);
    EXPECT_FALSE(doc.IsModified());
    asWritten = CurvesOf(doc);
    ASSERT_EQ(asWritten.size(), 4u);
    int curved = 0;
    for (int joint : {1, 2}) {
      for (int motion : {3, 7}) {
        const ME_KEYFRAME& key = *doc.GetJointContainer()->GetKeyFrameList(joint, motion)->GetKeyFrameAtFrame(
            motion == 3 ? 5 : 9);
        if (key.FNM[0] == '\0') continue;
        ++curved;
        EXPECT_EQ(key.GWID, kUnloadedCurvePlugin);
      }
    }
    EXPECT_EQ(curved, 3);

    // An edit of a curved key undone, an edit of the plain key kept.
    ME_KEYFRAME* curvedKey = doc.GetJointContainer()->GetKeyFrameAtFrame(1, 3, 5);
    doc.StockKeyFrame(1, 3, curvedKey->ID);
    curvedKey->POS[2] = 4.0f;
    curvedKey->WTYPE = 0;
    doc.OnEditUndo();
    ME_KEYFRAME* plain = nullptr;
    for (int joint : {1, 2}) {
      for (int motion : {3, 7}) {
        ME_KEYFRAME* key = doc.GetJointContainer()->GetKeyFrameAtFrame(joint, motion, motion == 3 ? 5 : 9);
        if (key->FNM[0] == '\0') plain = key;
      }
    }
    ASSERT_NE(plain, nullptr);
    plain->POS[2] = 7.0f;
    EXPECT_EQ(CurvesOf(doc), asWritten);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
  }
  const std::string saved = ReadFile(path);
  EXPECT_EQ(CountOf(saved, R"(WName "Exw_Other.so")"), 2);
  EXPECT_EQ(CountOf(saved, "WName \"" + kOtherName + "\""), 1);

  InstallUnderMissingName();
  boxes_.clear();
  CVeskDoc again;
  ASSERT_TRUE(again.OnOpenDocument(path.c_str()));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(CurvesOf(again), asWritten);
  CMEDLLWeightArray plugins;
  again.GetJointContainer()->GetWeightDllList().GetArray(plugins);
  ASSERT_EQ(plugins.GetSize(), 1);
  int shaped = 0;
  for (const auto& [where, curve] : asWritten) {
    const ME_KEYFRAME& key = *again.GetJointContainer()->GetKeyFrameList(where.first, where.second)->GetKeyFrameAtFrame(
        where.second == 3 ? 5 : 9);
    if (curve.second.empty()) {
      EXPECT_EQ(key.POS[2], 7.0f);
      continue;
    }
    EXPECT_EQ(key.GWID, plugins[0]->GetGID());
    ++shaped;
  }
  EXPECT_EQ(shaped, 3);
}

// Added from a motion file, the keys keep their curve into the next motion
// file; the file's missing plug-in is told once for the whole load.
TEST_F(UnloadedCurveTest, MotionsAddedFromAFileKeepCurvesOfAMissingPlugin) {
  const std::string path = dir_ + "/curves.vkm";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_EQ(source.SaveVkm(path.c_str()), 1);
  }
  WriteText(path, WithCurves(ReadFile(path), kCurves));
  CVeskDoc doc;
  BuildMotions(doc);
  onDialog_ = [&](const VeskModalRequest& request) {
    Check(request.hwnd, IDC_MOTIONADD_CHECK_NEW, true);
    return IDOK;
  };
  ASSERT_EQ(doc.LoadVkm_Add(path.c_str()), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(path), std::string::npos);
  EXPECT_EQ(CountOf(boxes_[0], "\nExw_Other.so"), 1);
  int curved = 0;
  CArrayBuffer<ME_MOTIONFRAMEDATA> motions;
  doc.GetJointContainer()->GetMotionDataList().GetArray(motions);
  for (int m = 0; m < motions.GetSize(); ++m) {
    for (int joint : {1, 2}) {
      CMEKeyFrameList* keys = doc.GetJointContainer()->GetKeyFrameList(joint, motions[m].ID);
      for (auto pos = keys->GetHeadPosition(); pos != nullptr; pos = NextPosition(*keys, pos)) {
        const ME_KEYFRAME& key = keys->GetAt(pos);
        if (key.FNM[0] == '\0') continue;
        ++curved;
        EXPECT_EQ(key.GWID, kUnloadedCurvePlugin);
        EXPECT_NE(key.WTYPE, 0);
      }
    }
  }
  EXPECT_EQ(curved, 3);
  const std::string again = dir_ + "/again.vkm";
  ASSERT_EQ(doc.SaveVkm(again.c_str()), 1);
  const std::string saved = ReadFile(again);
  EXPECT_EQ(CountOf(saved, R"(WName "Exw_Other.so")"), 2);
  EXPECT_EQ(CountOf(saved, "WName \"" + kOtherName + "\""), 1);
}

}  // namespace
