// The joint file commands: the skeleton saved to a .VKJ file and loaded in
// place of the document's joints or beside them, with one undo step.
#include <map>

#include "../formats/FormatsTestUtil.h"
#include "DGOpJointOpen.h"
#include "FileCommandTestSupport.h"
#include "FileIds.h"
#include "JointFile.h"
#include "ListWalk.h"

namespace {

// Root, 1 under the root, 2 under 1 (AxisY), and one motion.
void BuildChain(CVeskDoc& doc) {
  CMEJointContainer* joints = doc.GetJointContainer();
  joints->AddMotion(-1);
  joints->AddJoint(0, 1);
  joints->AddJoint(1, 2);
  joints->GetJoint(1)->SetName("腕");
  joints->GetJoint(1)->OPOS = {1.0f, 2.0f, 3.0f};
  joints->GetJoint(2)->SetName("手");
  joints->GetJoint(2)->OPOS = {4.0f, 5.0f, 6.0f};
  joints->GetJoint(2)->RTP = ROTTYPE_AXISY;
  joints->GetJoint(2)->JTP = JTYPE_SKIN;
  joints->SortJoints();
}

// One triangle whose vertices are bound to the joint.
CMEMesh* AddBoundMesh(CVeskDoc& doc, int jointId, int visible) {
  auto* mesh = formats_test::NewTriangle("tri").release();
  mesh->SetMeshId(doc.GetMeshContainer()->GetNewMeshId());
  mesh->m_iVisible = visible;
  for (int i = 0; i < mesh->m_aVertices.GetSize(); ++i) mesh->m_aVertices[i].JIT[0] = jointId;
  doc.GetMeshContainer()->AddMesh(mesh);
  return mesh;
}

}  // namespace

TEST_F(FileCommandTest, AJointFileReplacesTheSkeletonBelowTheRootAndOneUndoBringsItBack) {
  const std::string path = dir_ + "/chain.vkj";
  {
    CVeskDoc source;
    BuildChain(source);
    ASSERT_EQ(source.SaveVkj(path.c_str()), 1);
  }
  EXPECT_NE(ReadFile(path).find("\r\n"), std::string::npos);  // text mode: CRLF

  CVeskDoc doc;
  CMEJointContainer* joints = doc.GetJointContainer();
  joints->AddMotion(-1);
  joints->AddMotion(-1);
  for (int id : {1, 2, 5}) joints->AddJoint(0, id);
  CMEMesh* hidden = AddBoundMesh(doc, 5, 0);
  CMEMesh* shown = AddBoundMesh(doc, 2, 1);
  shown->m_aVertices[2].JIT[0] = 0;  // on the root already: left as it is
  const std::vector<ME_VERTEX> before = VertexRecords(doc);

  ASSERT_EQ(doc.LoadVkj(path.c_str()), 1);
  EXPECT_EQ(dialogs_, std::vector<std::string>{"オプション"});
  ASSERT_EQ(joints->GetJointList().GetSize(), 3);
  CTextString name;
  joints->GetRootJoint()->GetName(name);
  EXPECT_STREQ(name.GetPtr(), "Root");
  const CMEJoint* arm = joints->GetJoint(1);
  const CMEJoint* hand = joints->GetJoint(2);
  ASSERT_TRUE(arm && hand);
  EXPECT_EQ(arm->GetParentId(), 0);
  EXPECT_EQ(hand->GetParentId(), 1);
  EXPECT_EQ(std::string(hand->JNM.GetPtr()), "手");
  EXPECT_EQ(hand->OPOS.z, 6.0f);
  EXPECT_EQ(hand->RTP, ROTTYPE_AXISY);
  EXPECT_EQ(hand->JTP, JTYPE_SKIN);
  // One empty motion frame per motion of this document.
  EXPECT_EQ(hand->GetMotionFrames().GetSize(), 2);
  EXPECT_EQ(joints->GetKeyFrameList(2, 1)->GetSize(), 0);
  // The deleted joints' vertices went to the root, hidden meshes too.
  EXPECT_EQ(hidden->m_aVertices[0].JIT[0], 0);
  EXPECT_EQ(shown->m_aVertices[0].JIT[0], 0);
  EXPECT_EQ(doc.GetUpdateCount(), 1);
  // The undo keeps a 24-byte patch of each vertex the load gave to the root.
  EXPECT_EQ(doc.GetDTUndo()->m_DEL_LISTVertex.GetSize(), 5);
  EXPECT_EQ(doc.GetDTUndo()->m_DEL_LISTVertex.GetBytes(), 5 * 24u);

  doc.OnEditUndo();
  EXPECT_TRUE(SameRestoredFields(VertexRecords(doc), before));
  EXPECT_NE(joints->GetJoint(5), nullptr);
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetMesh(hidden->GetMeshId())->m_aVertices[0].JIT[0], 5);
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetMesh(shown->GetMeshId())->m_aVertices[0].JIT[0], 2);
  EXPECT_EQ(doc.GetUpdateCount(), 0);
}

TEST_F(FileCommandTest, AddedJointsKeepTheirTreeAndTakeFreeIdsWhereTheirsAreTaken) {
  const std::string path = dir_ + "/chain.vkj";
  {
    CVeskDoc source;
    BuildChain(source);
    ASSERT_EQ(source.SaveVkj(path.c_str()), 1);
  }
  CVeskDoc doc;
  doc.GetJointContainer()->AddJoint(0, 1);
  onDialog_ = [](const VeskModalRequest& request) {
    Check(request.hwnd, IDC_JOINTOPEN_CHECK_ADD, true);
    return IDOK;
  };
  ASSERT_EQ(doc.LoadVkj(path.c_str()), 1);
  CMEJointContainer* joints = doc.GetJointContainer();
  ASSERT_EQ(joints->GetJointList().GetSize(), 4);
  EXPECT_EQ(joints->ValidateJointTree(), 1);
  // File joint 1 clashes and becomes 2; file joint 2 then takes 3 under it.
  const CMEJoint* arm = joints->GetJointByName("腕");
  const CMEJoint* hand = joints->GetJointByName("手");
  ASSERT_TRUE(arm && hand);
  EXPECT_NE(arm->GetId(), 1);
  EXPECT_EQ(hand->GetParentId(), arm->GetId());
  EXPECT_EQ(arm->GetParentId(), 0);
  EXPECT_EQ(CDGOpJointOpen::IsAddJoint(), 1);

  // The box starts cleared at the next load.
  int checkedAtOpen = -1;
  onDialog_ = [&](const VeskModalRequest& request) {
    checkedAtOpen = static_cast<int>(::SendMessageA(::GetDlgItem(request.hwnd, IDC_JOINTOPEN_CHECK_ADD), BM_GETCHECK, 0, 0));
    return IDCANCEL;
  };
  EXPECT_EQ(doc.LoadVkj(path.c_str()), 0);
  EXPECT_EQ(checkedAtOpen, BST_UNCHECKED);
}

TEST_F(FileCommandTest, AJointFileThatCannotBeBuiltLeavesTheDocumentAsItWas) {
  struct Record {
    int id, parent;
    std::vector<int> children;
  };
  // The reader refuses what it cannot repair; child lists that disagree
  // with the parent ids (a circle, the root as a child, a child twice) it
  // rebuilds, and such a file loads as a sound tree.
  struct Case {
    const char* what;
    std::vector<Record> records;
    bool refused;
  };
  const Case cases[] = {
      {"repeated id", {{0, 0, {1}}, {1, 0, {}}, {1, 0, {}}}, true},
      {"no root", {{1, 2, {}}, {2, 1, {}}}, true},
      {"child that is the root", {{0, 0, {1}}, {1, 0, {0}}}, false},
      {"repeated child", {{0, 0, {1, 1}}, {1, 0, {}}}, false},
      {"circle", {{0, 0, {}}, {1, 2, {2}}, {2, 1, {1}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CMEVKJJointArray records;
      records.SetSize(static_cast<int>(c.records.size()));
      for (size_t i = 0; i < c.records.size(); ++i) {
        records[static_cast<int>(i)]->m_iId = c.records[i].id;
        records[static_cast<int>(i)]->m_iParentId = c.records[i].parent;
        for (int child : c.records[i].children) records[static_cast<int>(i)]->m_lstChildIds.AddTail(child);
      }
      CMEVKJFile file;
      ASSERT_TRUE(file.Open((dir_ + "/bad.vkj").c_str(), "wt"));
      file.WriteHeader();
      file.WriteJoints(records);
    }
    CVeskDoc doc;
    doc.GetJointContainer()->AddJoint(0, 4);
    const int loaded = doc.LoadVkj((dir_ + "/bad.vkj").c_str());
    CMEJointContainer* joints = doc.GetJointContainer();
    EXPECT_EQ(loaded, c.refused ? 0 : 1);
    if (loaded) {
      EXPECT_EQ(joints->ValidateJointTree(), 1);
      EXPECT_NE(joints->GetJoint(1), nullptr);
      EXPECT_EQ(joints->GetJoint(4), nullptr);
      continue;
    }
    EXPECT_EQ(joints->GetJointList().GetSize(), 2);
    EXPECT_NE(joints->GetJoint(4), nullptr);
    EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
    EXPECT_EQ(doc.GetUpdateCount(), 0);
  }
}

TEST_F(FileCommandTest, TheJointCommandsAskForTheirFilesAndReportWhatFailed) {
  CVeskDoc doc;
  doc.SetPathName((dir_ + "/hero.vko").c_str(), FALSE);
  // Declining the warning, asked once the file has been read: only the
  // command's own message follows.
  ASSERT_EQ(doc.SaveVkj((dir_ + "/hero.vkj").c_str()), 1);
  boxAnswer_ = IDCANCEL;
  fileAnswer_ = dir_ + "/hero.vkj";
  doc.OnMenuJointopen();
  ASSERT_EQ(fileDialogs_.size(), 1u);
  EXPECT_TRUE(fileDialogs_[0].open);
  EXPECT_EQ(fileDialogs_[0].initial, dir_ + "/hero.vkj");
  EXPECT_EQ(fileDialogs_[0].filter, (std::vector<std::string>{"ジョイントファイル (*.VKJ)", "*.VKJ"}));
  EXPECT_EQ(boxes_, (std::vector<std::string>{
                        "メッシュの頂点に割り当てているジョイントの情報が失われますが、宜しいですか？",
                        "ファイル入力に失敗しました"}));

  // A file that is not there is refused before the question is asked: the
  // bindings are not given up for a file that cannot be read.
  boxAnswer_ = IDOK;
  boxes_.clear();
  fileAnswer_ = dir_ + "/missing.vkj";
  doc.OnMenuJointopen();
  EXPECT_EQ(boxes_, (std::vector<std::string>{"ファイルの読み込みに失敗しました", "ファイル入力に失敗しました"}));

  // Saving over a file in a folder that is not there fails; the save dialog
  // starts from the title with the joint file's extension.
  boxes_.clear();
  fileAnswer_ = dir_ + "/no/such/folder/x.vkj";
  doc.OnMenuJointsave();
  EXPECT_FALSE(fileDialogs_.back().open);
  EXPECT_EQ(fileDialogs_.back().initial, dir_ + "/hero.vkj");
  EXPECT_EQ(boxes_, (std::vector<std::string>{"ファイルの書き込みに失敗しました\n" + fileAnswer_ + "\nファイルまたはフォルダーが見つかりません",
                                              "ファイル出力に失敗しました"}));
}

// A joint file that ends early or holds a count it cannot hold changes
// nothing: the command names the file and what is wrong, and the document
// keeps its joints, its counter and no undo step.
TEST_F(FileCommandTest, ADamagedJointFileIsNamedAndChangesNothing) {
  const std::string whole = dir_ + "/chain.vkj";
  {
    CVeskDoc source;
    BuildChain(source);
    ASSERT_EQ(source.SaveVkj(whole.c_str()), 1);
  }
  const std::string saved = ReadFile(whole);
  const std::vector<std::pair<std::string, std::string>> counts = {
      {"T_Jointes 3", "T_Jointes 2000000000"}, {"T_Jointes 3", "T_Jointes -3"}, {"T_Jointes 3", "T_Jointes 7"}};
  const std::vector<std::string> texts = formats_test::DamagedCopies(saved, 25, counts);
  ASSERT_EQ(texts.size(), formats_test::DamagingCuts(saved, 25).size() + counts.size());
  const std::string path = dir_ + "/damaged.vkj";
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    WriteText(path, text);
    CVeskDoc doc;
    doc.GetJointContainer()->AddJoint(0, 4);
    boxes_.clear();
    fileAnswer_ = path;
    doc.OnMenuJointopen();
    // Refused before the question about the bindings, and without the
    // options dialog.
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].rfind("ファイルの読み込みに失敗しました\n" + path + "\n", 0), 0u) << boxes_[0];
    EXPECT_EQ(boxes_[1], "ファイル入力に失敗しました");
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(doc.GetJointContainer()->GetJointList().GetSize(), 2);
    EXPECT_NE(doc.GetJointContainer()->GetJoint(4), nullptr);
    EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
    EXPECT_EQ(doc.GetUpdateCount(), 0);
  }
}

// Thousands of joints, a deep chain and a wide fan, load whole, each under
// its parent; added beside a document whose ids they take, they get free
// ids with their links mapped. (How long it takes is measured in bench/.)
TEST_F(FileCommandTest, ThousandsOfJointsLoadAsOneTree) {
  const int chain = 3000, fan = 3000;
  const std::string path = dir_ + "/many.vkj";
  {
    CVeskDoc source;
    CMEJointContainer* joints = source.GetJointContainer();
    for (int id = 1; id <= chain; ++id) joints->AddJoint(id - 1, id);
    for (int id = chain + 1; id <= chain + fan; ++id) joints->AddJoint(0, id);
    for (int id = 1; id <= chain + fan; ++id) joints->GetJoint(id)->SetName(std::string("j").append(std::to_string(id)).c_str());
    joints->SortJoints();
    ASSERT_EQ(source.SaveVkj(path.c_str()), 1);
  }
  for (bool add : {false, true}) {
    SCOPED_TRACE(add);
    CVeskDoc doc;
    doc.GetJointContainer()->AddMotion(-1);
    for (int id = 1; id <= 5; ++id) doc.GetJointContainer()->AddJoint(0, id * 1000);
    onDialog_ = [add](const VeskModalRequest& request) {
      Check(request.hwnd, IDC_JOINTOPEN_CHECK_ADD, add);
      return IDOK;
    };
    ASSERT_EQ(doc.LoadVkj(path.c_str()), 1);
    CMEJointContainer* joints = doc.GetJointContainer();
    ASSERT_EQ(joints->GetJointList().GetSize(), 1 + chain + fan + (add ? 5 : 0));
    EXPECT_EQ(joints->ValidateJointTree(), 1);
    // Every file joint hangs under the joint its file parent became.
    std::map<std::string, const CMEJoint*> byName;
    ForEachElement(joints->GetJointList(), [&](const CMEJoint* joint) { byName[joint->JNM.GetPtr()] = joint; });
    for (int id = 1; id <= chain + fan; ++id) {
      const CMEJoint* joint = byName["j" + std::to_string(id)];
      ASSERT_NE(joint, nullptr) << id;
      const int fileParent = id <= chain ? id - 1 : 0;
      const CMEJoint* parent = fileParent == 0 ? joints->GetRootJoint() : byName["j" + std::to_string(fileParent)];
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(joint->GetParentId(), parent->GetId()) << id;
      EXPECT_EQ(joint->GetMotionFrames().GetSize(), 1);
      if (!add) {
        EXPECT_EQ(joint->GetId(), id);
      }
      if (testing::Test::HasFailure()) break;
    }
  }
}
