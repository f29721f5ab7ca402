// The motion file commands: motions saved to a .VKM file, added from one as
// new motions, or one of them copied into a motion of the document; joints
// are matched by name and each key keeps its curve.
#include "../formats/FormatsTestUtil.h"
#include "DGOpMotionOpen.h"
#include "FileCommandTestSupport.h"
#include "FileIds.h"

namespace {

// A document with motions 0 and 1 and joints "A" (1) and "C" (2).
void BuildTarget(CVeskDoc& doc) {
  CMEJointContainer* joints = doc.GetJointContainer();
  joints->AddJoint(0, 1);
  joints->AddJoint(0, 2);
  joints->GetJoint(1)->SetName("A");
  joints->GetJoint(2)->SetName("C");
  joints->AddMotion(0);
  joints->AddMotion(1);
  std::strcpy(joints->GetMotionData(1)->NAME, "mine");
  joints->GetKeyFrameList(1, 1)->AddKeyFrame(20);
  joints->GetKeyFrameList(2, 1)->AddKeyFrame(30);
}

// A triangle bound to joint "A" whose posed positions the load's
// recomputation replaces.
void AddBoundTriangle(CVeskDoc& doc) {
  auto* mesh = formats_test::NewTriangle("tri").release();
  mesh->SetMeshId(doc.GetMeshContainer()->GetNewMeshId());
  for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) {
    mesh->m_aVertices[i].JIT[0] = 1;
    mesh->m_aVertices[i].PW[0] = 99.0f;
  }
  doc.GetMeshContainer()->AddMesh(mesh);
}

// What the load's undo holds: the joints and motions whole, no vertex
// (a motion file changes no binding).
void ExpectNoVertexKept(CVeskDoc& doc, const std::vector<ME_VERTEX>& before) {
  const CDTUndo& undo = *doc.GetDTUndo();
  EXPECT_EQ(undo.GetLastUpdateType(), static_cast<DWORD>(UTYPE_DEL));
  EXPECT_NE(VertexRecords(doc)[0].PW[0], before[0].PW[0]);
  EXPECT_EQ(undo.m_DEL_LISTVertex.GetBytes(), 0u);
  EXPECT_GT(undo.m_DEL_JointCont.GetMotionCount(), 0);
}

}  // namespace

TEST_F(FileCommandTest, AddingFileMotionsKeepsOrReplacesTheDocumentsMotions) {
  const std::string path = dir_ + "/moves.vkm";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_EQ(source.SaveVkm(path.c_str()), 1);
  }
  struct Case {
    bool newMotions;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{false, {2, 3}}, Case{true, {0, 1}}}) {
    SCOPED_TRACE(c.newMotions);
    CVeskDoc doc;
    BuildTarget(doc);
    AddBoundTriangle(doc);
    const std::vector<ME_VERTEX> before = VertexRecords(doc);
    doc.SetSelMotionId(1);
    std::vector<bool> checkedAtOpen;
    onDialog_ = [&](const VeskModalRequest& request) {
      HWND list = ::GetDlgItem(request.hwnd, IDC_MOTIONADD_LIST);
      for (int i = 0; i < 2; ++i) checkedAtOpen.push_back(GetListCheck(list, i));
      Check(request.hwnd, IDC_MOTIONADD_CHECK_NEW, c.newMotions);
      SavePicture(request.hwnd, "motion_add");
      return IDOK;
    };
    ASSERT_EQ(doc.LoadVkm_Add(path.c_str()), 1);
    EXPECT_EQ(checkedAtOpen, (std::vector<bool>{true, true}));
    CMEJointContainer* joints = doc.GetJointContainer();
    EXPECT_EQ(joints->GetMotionCount(), c.newMotions ? 2 : 4);
    ASSERT_NE(joints->GetMotionData(c.ids[0]), nullptr);
    EXPECT_STREQ(joints->GetMotionData(c.ids[0])->NAME, "walk");
    EXPECT_STREQ(joints->GetMotionData(c.ids[1])->NAME, "run");
    // "A" takes its keys, "C" has no entry in the file and stays empty,
    // the file's "B" is passed over.
    ASSERT_EQ(joints->GetKeyFrameList(1, c.ids[0])->GetSize(), 1);
    EXPECT_EQ(joints->GetKeyFrameAtFrame(1, c.ids[1], 9)->POS[1], 1.0f);
    EXPECT_EQ(joints->GetKeyFrameList(2, c.ids[0])->GetSize(), 0);
    EXPECT_EQ(doc.m_iSelMotionFrame, c.newMotions ? -1 : 1);
    EXPECT_EQ(CDGOpMotionOpen_Add::IsNewMotion(), c.newMotions ? 1 : 0);
    ExpectNoVertexKept(doc, before);
    doc.OnEditUndo();
    EXPECT_EQ(joints->GetMotionCount(), 2);
    EXPECT_STREQ(joints->GetMotionData(1)->NAME, "mine");
    EXPECT_TRUE(SameRestoredFields(VertexRecords(doc), before));
  }
}

TEST_F(FileCommandTest, CheckingOneOfSeveralSelectedMotionsChecksThemAll) {
  CMEVKMMotionDataArray table;
  table.SetSize(3);
  for (int i = 0; i < 3; ++i) table[i]->m_iId = i;
  CDGOpMotionOpen_Add dialog(table, nullptr);
  CArrayBuffer<int> chosen;
  onDialog_ = [&](const VeskModalRequest& request) {
    HWND list = ::GetDlgItem(request.hwnd, IDC_MOTIONADD_LIST);
    for (int i = 0; i < 3; ++i) SetItemState(list, i, LVIS_SELECTED, LVIS_SELECTED);
    SetListCheck(list, 1, false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(GetListCheck(list, i)) << i;
    SetItemState(list, 0, 0, LVIS_SELECTED);
    SetListCheck(list, 0, true);  // not selected: alone
    return IDOK;
  };
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(dialog.GetSelectedIds().GetSize(), 1);
  EXPECT_EQ(dialog.GetSelectedIds()[0], 0);
}

TEST_F(FileCommandTest, AssigningAFileMotionReplacesTheKeysOfMatchingJointsOnly) {
  const std::string path = dir_ + "/moves.vkm";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_EQ(source.SaveVkm(path.c_str()), 1);
  }
  CVeskDoc doc;
  BuildTarget(doc);
  AddBoundTriangle(doc);
  const std::vector<ME_VERTEX> before = VertexRecords(doc);
  onDialog_ = [&](const VeskModalRequest& request) {
    SetItemState(::GetDlgItem(request.hwnd, IDC_MOTIONASSIGN_LIST_SRC), 0, LVIS_SELECTED, LVIS_SELECTED);  // 3
    SetItemState(::GetDlgItem(request.hwnd, IDC_MOTIONASSIGN_LIST_DST), 1, LVIS_SELECTED, LVIS_SELECTED);  // 1
    SavePicture(request.hwnd, "motion_assign");
    return IDOK;
  };
  ASSERT_EQ(doc.LoadVkm_Assegn(path.c_str()), 1);
  EXPECT_EQ(dialogs_.back(), "モーション適用");
  CMEJointContainer* joints = doc.GetJointContainer();
  ASSERT_EQ(joints->GetKeyFrameList(1, 1)->GetSize(), 1);
  EXPECT_NE(joints->GetKeyFrameAtFrame(1, 1, 5), nullptr);
  EXPECT_NE(joints->GetKeyFrameAtFrame(2, 1, 30), nullptr);  // "C" kept its key
  EXPECT_STREQ(joints->GetMotionData(1)->NAME, "mine");
  EXPECT_TRUE(boxes_.empty());
  ExpectNoVertexKept(doc, before);
  doc.OnEditUndo();
  EXPECT_EQ(joints->GetKeyFrameAtFrame(1, 1, 5), nullptr);
  EXPECT_TRUE(SameRestoredFields(VertexRecords(doc), before));

  // The arrow between the lists is the program's picture 241.
  CCTSTAssegn_Mark001 mark;
  EXPECT_TRUE(mark.IsPictureLoaded());

  // Without a selection on both sides nothing happens.
  onDialog_ = nullptr;
  EXPECT_EQ(doc.LoadVkm_Assegn(path.c_str()), 0);
}

// A count damaged into 0 would let an add with 新規追加 delete every motion
// of the document, add none and report success.
TEST_F(FileCommandTest, AMotionFileWhoseCountsReadZeroIsRefusedAndTheMotionsStay) {
  const std::string path = dir_ + "/moves.vkm";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_EQ(source.SaveVkm(path.c_str()), 1);
  }
  const std::string written = formats_test::ReadAll(path);
  for (const char* count : {"T_MotionData 2 ", "T_JointMotion 3 "}) {
    SCOPED_TRACE(count);
    std::string text = written;
    const size_t at = text.find(count);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(count), std::string(count).substr(0, std::strlen(count) - 2) + "0 ");
    formats_test::WriteTemp("zero.vkm", text);
    CVeskDoc doc;
    BuildTarget(doc);
    boxes_.clear();
    dialogs_.clear();
    onDialog_ = [](const VeskModalRequest&) { return IDOK; };
    EXPECT_EQ(doc.LoadVkm_Add(formats_test::TempPath("zero.vkm").c_str()), 0);
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(doc.GetJointContainer()->GetMotionCount(), 2);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_FALSE(boxes_.empty());
    EXPECT_NE(boxes_.front().find(" の数 0 が中身と合いません"), std::string::npos) << boxes_.front();
  }
}

// Words passed over are told once, with the first place and, from two
// places on, how many more there are.
TEST_F(FileCommandTest, WordsPassedOverAreToldWithTheNumberOfOtherPlaces) {
  const std::string path = dir_ + "/moves.vkm";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_EQ(source.SaveVkm(path.c_str()), 1);
  }
  const std::string written = formats_test::ReadAll(path);
  const struct {
    int places;
    const char* more;  // the last line of the message; null: no such line
  } cases[] = {{1, nullptr}, {2, "ほかに 1 か所あります"}, {3, "ほかに 2 か所あります"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.places);
    std::string text = written;
    size_t at = 0;
    for (int i = 0; i < c.places; ++i) {
      at = text.find("T_Name", at);
      ASSERT_NE(at, std::string::npos);
      text.insert(at, "T_Speed ");
      at += 16;
    }
    formats_test::WriteTemp("speed.vkm", text);
    CVeskDoc doc;
    BuildTarget(doc);
    boxes_.clear();
    onDialog_ = [](const VeskModalRequest&) { return IDOK; };
    ASSERT_EQ(doc.LoadVkm_Add(formats_test::TempPath("speed.vkm").c_str()), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    const std::string& box = boxes_.front();
    EXPECT_NE(box.find("\"T_Speed\" を読み飛ばしました"), std::string::npos) << box;
    const std::string last = box.substr(box.rfind('\n') + 1);
    if (c.more == nullptr) {
      EXPECT_EQ(box.find("ほかに"), std::string::npos) << box;
    } else {
      EXPECT_EQ(last, c.more);
    }
  }
}

TEST_F(FileCommandTest, AFileWithoutTheSourceMotionForItsJointsIsReportedOnce) {
  // Motions 3 and 7 in the table; the entries of "A" and "C" hold motion 3 only.
  const std::string path = dir_ + "/moves.vkm";
  {
    CMEVKMContent content;
    content.m_pMotionData->SetSize(2);
    (*content.m_pMotionData)[0]->m_iId = 3;
    (*content.m_pMotionData)[1]->m_iId = 7;
    content.m_pJointMotions->SetSize(2);
    const char* names[2] = {"A", "C"};
    for (int j = 0; j < 2; ++j) {
      CMEVKMJointMotion& entry = *(*content.m_pJointMotions)[j];
      entry.m_txJointName = names[j];
      entry.m_pMotionFrames->SetSize(1);
      (*entry.m_pMotionFrames)[0]->m_iMotionId = 3;
    }
    CMEVKMFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "wt"));
    file.WriteHeader();
    file.Write(content);
  }
  CVeskDoc doc;
  BuildTarget(doc);
  onDialog_ = [&](const VeskModalRequest& request) {
    SetItemState(::GetDlgItem(request.hwnd, IDC_MOTIONASSIGN_LIST_SRC), 1, LVIS_SELECTED, LVIS_SELECTED);  // 7
    SetItemState(::GetDlgItem(request.hwnd, IDC_MOTIONASSIGN_LIST_DST), 1, LVIS_SELECTED, LVIS_SELECTED);
    return IDOK;
  };
  // Nothing is assigned: the command fails and the document is neither
  // changed nor marked as changed.
  const int updates = doc.GetUpdateCount();
  ASSERT_EQ(doc.LoadVkm_Assegn(path.c_str()), 0);
  EXPECT_EQ(CountBoxes("システムエラー"), 1);
  EXPECT_EQ(doc.GetJointContainer()->GetKeyFrameList(1, 1)->GetSize(), 1);  // kept
  EXPECT_EQ(doc.GetUpdateCount(), updates);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(FileCommandTest, EveryKeyKeepsItsCurveThroughAMotionFile) {
  char exe[4096] = {0};
  GetModuleFileNameA(nullptr, exe, sizeof(exe));
  const std::string plugin = std::filesystem::path(exe).parent_path().string() + "/Weight/Exw_Ovandir.so";
  ASSERT_TRUE(std::filesystem::exists(plugin));
  std::filesystem::copy_file(plugin, dir_ + "/Weight/Exw_Ovandir.so");
  const std::string path = dir_ + "/curves.vkm";
  int savedGid = 0;
  {
    CVeskDoc source;
    BuildMotions(source);
    CMEDLLWeightArray plugins;
    source.GetJointContainer()->GetWeightDllList().GetArray(plugins);
    ASSERT_EQ(plugins.GetSize(), 1);
    savedGid = plugins[0]->GetGID();
    ME_KEYFRAME* key = source.GetJointContainer()->GetKeyFrameAtFrame(1, 3, 5);
    key->GWID = savedGid;
    key->WTYPE = 2;
    ASSERT_EQ(source.SaveVkm(path.c_str()), 1);
  }
  EXPECT_NE(ReadFile(path).find("Exw_Ovandir"), std::string::npos);
  CVeskDoc doc;
  BuildTarget(doc);
  CMEDLLWeightArray plugins;
  doc.GetJointContainer()->GetWeightDllList().GetArray(plugins);
  ASSERT_EQ(plugins.GetSize(), 1);
  ASSERT_EQ(doc.LoadVkm_Add(path.c_str()), 1);
  const ME_KEYFRAME* key = doc.GetJointContainer()->GetKeyFrameAtFrame(1, 0, 5);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GWID, plugins[0]->GetGID());
  EXPECT_EQ(key->WTYPE, 2);
}

// A motion file that ends early (a half key line included) or holds a count
// or a frame it cannot hold changes nothing in either command: one message
// names the file and what is wrong, the command then reports its failure.
TEST_F(FileCommandTest, ADamagedMotionFileIsNamedAndChangesNothing) {
  const std::string whole = dir_ + "/walk.vkm";
  {
    CVeskDoc source;
    BuildMotions(source);
    ASSERT_EQ(source.SaveVkm(whole.c_str()), 1);
  }
  const std::string saved = ReadFile(whole);
  const std::vector<std::pair<std::string, std::string>> faults = {{"T_Val 5 ", "T_Val 2000000000 "},
                                                                   {"T_keyFrames 1 ", "T_keyFrames 2147483647 "}};
  const std::vector<std::string> texts = formats_test::DamagedCopies(saved, 25, faults);
  ASSERT_EQ(texts.size(), formats_test::DamagingCuts(saved, 25).size() + faults.size());
  const std::string path = dir_ + "/damaged.vkm";
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    WriteText(path, text);
    for (bool assign : {false, true}) {
      CVeskDoc doc;
      BuildTarget(doc);
      boxes_.clear();
      dialogs_.clear();
      fileAnswer_ = path;
      if (assign)
        doc.OnMenuMotionopenAssegn();
      else
        doc.OnMenuMotionopenAdd();
      EXPECT_TRUE(dialogs_.empty());
      ASSERT_EQ(boxes_.size(), 2u);
      EXPECT_EQ(boxes_[0].rfind("ファイルの読み込みに失敗しました\n" + path + "\n", 0), 0u) << boxes_[0];
      EXPECT_EQ(boxes_[1], "ファイル入力に失敗しました");
      EXPECT_EQ(doc.GetJointContainer()->GetMotionCount(), 2);
      EXPECT_EQ(doc.GetJointContainer()->GetKeyFrameList(1, 1)->GetSize(), 1);
      EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
      EXPECT_EQ(doc.GetUpdateCount(), 0);
    }
  }
}
