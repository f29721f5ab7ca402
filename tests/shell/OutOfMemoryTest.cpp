// Memory that runs out while a file is read or written: the file command
// refuses the file with a message naming it, the program goes on, and the
// document and the file on disk stay as they were. The same files load and
// save when there is room.
#include "../support/AddressSpaceLimit.h"
#include "DGOpMotionOpen.h"
#include "FileCommandTestSupport.h"
#include "DGMeshSelectList.h"
#include "FileIds.h"

namespace {

constexpr size_t kLittleRoom = size_t{8} << 20;
constexpr size_t kEnoughRoom = size_t{2} << 30;

// A motion file: motion 0 "m" with `keys` keys for joint "A".
std::string ManyKeys(int keys) {
  std::string text = "Motion Object format V00.70 ASCII \n\nT_MotionData 1 { \n\tT_Motion { \n\t\tT_Id 0 ;\n"
                     "\t\tT_Name \"m\" ; \n\t} \n} \nT_JointMotion 1 { \n\tT_Joint { \n\t\tT_Name \"A\" \n"
                     "\t\tT_Motiones 1 { \n\t\t\tT_Motion { \n\t\t\t\tT_Id 0 ;\n\t\t\t\tT_keyFrames " +
                     std::to_string(keys) + " { \n\t\t\t\t\tT_Repeat ; \n";
  for (int i = 0; i < keys; ++i) {
    text += "\t\t\t\t\tT_Id " + std::to_string(i) + " T_Val " + std::to_string(i) +
            " T_Pos(1.000000 0.000000 0.000000) T_Rot(0.000000 0.000000 0.000000 1.000000) T_Axs(0.000000) "
            "T_Sca(1.000000 1.000000 1.000000) T_WType 0 T_WName \"\" ; \n";
  }
  return text + "\t\t\t\t} \n\t\t\t} \n\t\t} \n\t} \n} \n";
}

// A joint file: a chain of `joints` joints under the root.
std::string ManyJoints(int joints) {
  std::string text = "Joint Object format V00.70 ASCII \n\nT_Jointes " + std::to_string(joints + 1) +
                     " { \n\tT_RootJoint 0 ; \n";
  for (int i = 0; i <= joints; ++i) {
    text += "\tT_Joint { \n\t\tT_Id " + std::to_string(i) + " ; \n\t\tT_Name \"J" + std::to_string(i) +
            "\" ; \n\t\tT_JointType Bone ; \n\t\tT_JTYPE_Bone_Range(0.000000) ; \n"
            "\t\tT_OriginPos(0.000000 1.000000 0.000000) ; \n\t\tT_OriginRot(0.000000 0.000000 0.000000 1.000000) ; \n"
            "\t\tT_RotType Ball; \n\t\tT_UserID 0 ; \n\t\tT_ParentID " +
            std::to_string(i == 0 ? 0 : i - 1) + " ; \n";
    text += i < joints ? "\t\tT_ChildID 1 { \n\t\t\t(0) " + std::to_string(i + 1) + " ; \n\t\t} \n\t} \n"
                       : "\t\tT_ChildID 0 { \n\t\t} \n\t} \n";
  }
  return text + "} \n";
}

// A Metasequoia file: an object of one triangle, then one of `faces`
// triangles.
std::string ManyFaces(int faces) {
  std::string text = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n\t\"a\" col(1 1 1 1) dif(1)\n}\n"
                     "Object \"small\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                     "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n}\n"
                     "Object \"big\" {\n\tvisible 15\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n\tface " +
                     std::to_string(faces) + " {\n";
  for (int i = 0; i < faces; ++i) text += "\t\t3 V(0 1 2) M(0)\n";
  return text + "\t}\n}\nEof\n";
}

// Joint "A" (1) with motion 0 "mine" holding one key; what the file
// commands change of a document, as its joint and motion files give it.
void BuildSmall(CVeskDoc& doc) {
  CMEJointContainer* joints = doc.GetJointContainer();
  joints->AddJoint(0, 1);
  joints->GetJoint(1)->SetName("A");
  joints->AddMotion(0);
  std::strcpy(joints->GetMotionData(0)->NAME, "mine");
  joints->GetKeyFrameList(1, 0)->AddKeyFrame(20)->POS[0] = 3.0f;
}

class OutOfMemoryTest : public FileCommandTest {
 protected:
  void SetUp() override {
    FileCommandTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator reserves its own regions and ends the
    // program where memory runs out, so a limited address space tells nothing
    // of the program's own handling there; the other builds run these.
    GTEST_SKIP() << "memory that runs out is tried in the builds without the address sanitizer";
#endif
  }

  // The document as its own files and its mesh count tell it.
  std::string Contents(CVeskDoc& doc) {
    const std::string vkj = dir_ + "/contents.vkj", vkm = dir_ + "/contents.vkm";
    EXPECT_EQ(doc.SaveVkj(vkj.c_str()), 1);
    EXPECT_EQ(doc.SaveVkm(vkm.c_str()), 1);
    return ReadFile(vkj) + ReadFile(vkm) + std::to_string(doc.GetMeshContainer()->GetMeshList().GetSize());
  }
};

struct LoadCase {
  const char* name;
  std::string (*text)();
  int (*load)(CVeskDoc&, const char*);
  size_t room;
  size_t boxes;  // the messages, the refusal last
};

// The rooms are chosen so that each load runs out where the case says: while
// the file is read, or once the document has begun to change (the import
// after the small object's mesh was added).
const LoadCase kLoads[] = {
    {"motions added", [] { return ManyKeys(60000); },
     [](CVeskDoc& doc, const char* path) { return doc.LoadVkm_Add(path); }, kLittleRoom, 1},
    {"motion assigned", [] { return ManyKeys(60000); },
     [](CVeskDoc& doc, const char* path) { return doc.LoadVkm_Assegn(path); }, kLittleRoom, 1},
    {"joints read", [] { return ManyJoints(20000); },
     [](CVeskDoc& doc, const char* path) { return doc.LoadVkj(path); }, kLittleRoom, 1},
    {"mqo", [] { return ManyFaces(300000); }, [](CVeskDoc& doc, const char* path) { return doc.LoadMesh(path); },
     size_t{96} << 20, 2},
};

TEST_F(OutOfMemoryTest, AFileTooLargeForTheMemoryLeftIsRefusedAndTheDocumentKept) {
  onDialog_ = [](const VeskModalRequest& request) {
    // The assignment takes the file's motion 0 into the document's motion 0;
    // the import takes both objects.
    if (HWND source = ::GetDlgItem(request.hwnd, IDC_MOTIONASSIGN_LIST_SRC)) {
      SetItemState(source, 0, LVIS_SELECTED, LVIS_SELECTED);
      SetItemState(::GetDlgItem(request.hwnd, IDC_MOTIONASSIGN_LIST_DST), 0, LVIS_SELECTED, LVIS_SELECTED);
    }
    if (HWND list = ::GetDlgItem(request.hwnd, IDC_LIST_MESHSELECT)) {
      SetListCheck(list, 0, true);
      SetListCheck(list, 1, true);
    }
    return IDOK;
  };
  for (const LoadCase& c : kLoads) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/big." + (std::string(c.name) == "mqo" ? "mqo" : "txt");
    WriteText(path, c.text());
    CVeskDoc doc;
    BuildSmall(doc);
    const std::string before = Contents(doc);
    boxes_.clear();
    const int result = testsupport::WithAddressSpaceRoom(c.room, [&] { return c.load(doc, path.c_str()); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes_.size(), c.boxes);
    EXPECT_NE(boxes_.back().find("\n" + path + "\nメモリが足りません"), std::string::npos) << boxes_.back();
    EXPECT_TRUE(Contents(doc) == before);

    // With room the same file is taken.
    boxes_.clear();
    EXPECT_EQ(testsupport::WithAddressSpaceRoom(kEnoughRoom, [&] { return c.load(doc, path.c_str()); }), 1);
    EXPECT_FALSE(Contents(doc) == before);
  }
}

TEST_F(OutOfMemoryTest, ASaveWithoutMemoryIsRefusedAndTheOldFileKept) {
  const std::string big = dir_ + "/big.vkm";
  WriteText(big, ManyKeys(60000));
  CVeskDoc doc;
  BuildSmall(doc);
  ASSERT_EQ(doc.LoadVkm_Add(big.c_str()), 1);
  struct SaveCase {
    const char* name;
    std::function<int(CVeskDoc&, const std::string&)> save;
  };
  // The document file is written as it goes, in little memory of its own;
  // the motion file is gathered whole before it is written.
  const SaveCase saves[] = {
      {"vkm", [](CVeskDoc& d, const std::string& p) { return d.SaveVkm(p.c_str()); }},
  };
  for (const SaveCase& c : saves) {
    SCOPED_TRACE(c.name);
    const std::string target = dir_ + "/saved." + c.name;
    WriteText(target, "old");
    boxes_.clear();
    EXPECT_EQ(testsupport::WithAddressSpaceRoom(size_t{1} << 20, [&] { return c.save(doc, target); }), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find(target), std::string::npos) << boxes_[0];
    EXPECT_NE(boxes_[0].find("メモリが足りません"), std::string::npos) << boxes_[0];
    EXPECT_EQ(ReadFile(target), "old");
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      EXPECT_EQ(entry.path().string().find("vesktmp"), std::string::npos) << entry.path();
    EXPECT_EQ(testsupport::WithAddressSpaceRoom(kEnoughRoom, [&] { return c.save(doc, target); }), 1);
    EXPECT_NE(ReadFile(target), "old");
  }
}

}  // namespace
