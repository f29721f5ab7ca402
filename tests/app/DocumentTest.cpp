// The document core: a new document, the update counter and the modified
// flag, opening and saving the document file through the framework's entry
// points, and files that must not open.

#include "AddressSpaceLimit.h"
#include "FileSizeLimit.h"
#include "ModelWorkers.h"
#include "ObjectFile.h"
#include "../formats/FormatsTestUtil.h"
#include "ProgramTestSupport.h"
#include "../shell/ShellTestSupport.h"

using DocumentTest = ShellTest;

namespace {

std::string Save(CVeskDoc& doc, const std::string& path) {
  EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What one reader tells of a document read block after block in the order
// the document asks for them: the motions, the joints and their keys, then
// each mesh up to the first refused. The open reads the meshes on a thread
// of their own while it reads the rest, and must tell the same.
struct SerialReading {
  std::string damage, note;
  int notes = 0;
};

SerialReading ReadOneBlockAfterAnother(const std::string& path) {
  CMEVKOFile file;
  EXPECT_TRUE(file.OpenRead(path.c_str()) && file.CheckHeader());
  CMEJointContainer joints;
  joints.GetMotionDataList().RemoveAll();
  joints.CleanUp();
  file.ReadMotionData(joints.GetMotionDataList());
  file.ReadJoint(joints.GetJointList());
  file.ReadJointMotion(joints.GetJointList());
  for (int i = 0; !file.IsDamaged() && i < file.GetMeshCount(); ++i) {
    CMEMesh mesh;
    if (!file.ReadMesh(mesh, i, i)) break;
  }
  return {file.GetDamage(), file.GetNote(), file.GetNoteCount()};
}

}  // namespace

// Faults and places passed over in several blocks at once, the meshes' among
// them: the document tells what reading one block after another tells,
// whatever the mesh thread had read by then. Among them a count that the
// rest of the file could hold but the first mesh, which ends where the
// second begins, cannot: the mesh is read before its end is known.
TEST_F(DocumentTest, MeshesReadBesideTheOtherBlocksAreToldAsOneBlockAfterAnother) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  const std::string written = Save(doc, dir_ + "/rich.vko");
  const size_t firstMesh = written.find("Mesh \""), secondMesh = written.find("Mesh \"", firstMesh + 1);
  const size_t motions = written.find("MotionData");
  ASSERT_NE(secondMesh, std::string::npos);
  ASSERT_GT(motions, secondMesh);
  auto change = [&](std::string text, size_t from, const std::string& what, const std::string& with) {
    const size_t at = text.find(what, from);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
  };
  // A count the first mesh's bytes cannot hold, but the file's can.
  const size_t count = written.find("Vertexes ", firstMesh) + 9;
  const std::string tooMany = std::to_string((secondMesh - count) / 5 + 1);
  ASSERT_LT(std::stoll(tooMany) * 5, static_cast<long long>(written.size() - count));
  const std::string strayInMotions = change(written, motions, "{", "{ stray");
  // A first mesh whose vertex block runs on into the second: the second's
  // vertices make up the count, which its own bytes could not hold.
  const std::string runsOn = written.substr(0, firstMesh) +
                             "Mesh \"a\" {\n\tVertexes 6 {\n\t\t Vec (0 0 0) ; \n"
                             "Mesh \"b\" {\n\tVertexes 5 {\n\t\t Vec (0 0 0) ; \n\t\t Vec (1 0 0) ; \n\t\t Vec (2 0 0) ; \n"
                             "\t\t Vec (0 1 0) ; \n\t\t Vec (1 1 0) ; \n\t}\n\tTextureUV 0 {\n\t}\n\tFace 0 {\n\t}\n"
                             "\tMaterial 0 {\n\t}\n}\n" + written.substr(motions);
  const std::string refusedSecond = change(written, secondMesh, "Mat(0)", "Mat(9)");
  // The first mesh alone, which the document's own reader reads.
  const std::string loneMesh = strayInMotions.substr(0, secondMesh) + strayInMotions.substr(motions);
  const struct {
    const char* name;
    std::string text;
    bool opens;
  } cases[] = {
      {"the second mesh refused", refusedSecond, false},
      {"the first mesh counts more than it holds", change(written, count, written.substr(count, written.find(' ', count) - count), tooMany), false},
      {"the first mesh's block runs on into the second", runsOn, false},
      {"the motions and the second mesh refused", change(refusedSecond, motions, "MotionData 2", "MotionData 3"), false},
      {"passed over in the second mesh and the motions", change(strayInMotions, secondMesh, "TextureUV", "stray TextureUV"), true},
      {"passed over in both meshes", change(change(written, secondMesh, "TextureUV", "stray TextureUV"), firstMesh, "TextureUV", "stray TextureUV"), true},
      {"passed over in the motions and a lone mesh", change(loneMesh, firstMesh, "TextureUV", "stray TextureUV"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/told.vko";
    std::ofstream(path, std::ios::binary) << c.text;
    const SerialReading expected = ReadOneBlockAfterAnother(path);
    boxes_.clear();
    EXPECT_EQ(doc.OnOpenDocument(path.c_str()) != FALSE, c.opens);
    ASSERT_EQ(boxes_.size(), 1u);
    if (c.opens) {
      ASSERT_GT(expected.notes, 1);
      EXPECT_NE(boxes_[0].find(expected.note), std::string::npos) << boxes_[0] << "\n" << expected.note;
      EXPECT_NE(boxes_[0].find("ほかに " + std::to_string(expected.notes - 1) + " か所"), std::string::npos) << boxes_[0];
    } else {
      ASSERT_FALSE(expected.damage.empty());
      EXPECT_EQ(boxes_[0].substr(boxes_[0].size() - std::min(boxes_[0].size(), expected.damage.size())), expected.damage)
          << boxes_[0];
    }
  }
}

// A mesh whose vertex count the file's bytes could hold but memory cannot:
// with the address space limited (in a process of its own) the open refuses
// the file with a word about memory, and the document and the program go on
// as they were; with room the same file is refused as damaged.
TEST_F(DocumentTest, AFileThatDoesNotFitInMemoryIsRefusedAndTheDocumentKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CVeskDoc doc;
  PlaceRichDocument(doc);
  const std::string before = Save(doc, dir_ + "/before.vko");
  // Two million vertex records (168 MB) claimed, ten megabytes of blanks to
  // hold them.
  const size_t count = before.find("Vertexes ") + 9;
  const size_t countEnd = before.find(' ', count);
  const std::string claims = before.substr(0, count) + "2000000" + std::string(10'000'000, ' ') + before.substr(countEnd);
  const std::string path = dir_ + "/claims.vko";
  std::ofstream(path, std::ios::binary) << claims;

  boxes_.clear();
  EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("2000000"), std::string::npos) << boxes_[0];

  EXPECT_EXIT(
      {
        // The workers start before the limit, as they do with the program.
        RunModelParts(2 * kModelPartGrain, kModelPartGrain, [](int, int) {});
        boxes_.clear();
        const BOOL opened =
            testsupport::WithAddressSpaceRoom(96u << 20, [&] { return doc.OnOpenDocument(path.c_str()); });
        const bool told = boxes_.size() == 1 && boxes_[0].find("メモリが足りません") != std::string::npos;
        std::_Exit(!opened && told && Save(doc, dir_ + "/after.vko") == before ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DocumentTest, ANewDocumentHoldsTheLoneRootAndNothingElse) {
  CVeskDoc doc;
  CMEJointContainer* joints = doc.GetJointContainer();
  ASSERT_NE(joints->GetRootJoint(), nullptr);
  CTextString name;
  joints->GetRootJoint()->GetName(name);
  EXPECT_STREQ(name.GetPtr(), "Root");
  EXPECT_EQ(joints->GetJointList().GetSize(), 1);
  EXPECT_EQ(joints->GetMotionCount(), 0);
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 0);
  EXPECT_EQ(doc.m_iSelJointId, 0);
  EXPECT_EQ(doc.m_iSelKeyFrameId, -1);
  EXPECT_EQ(doc.m_iSelMotionFrame, -1);
  EXPECT_EQ(doc.m_iFrameTimeVal, 0);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
}

TEST_F(DocumentTest, TheCounterStopsAtItsBoundsAndDrivesTheModifiedFlag) {
  CVeskDoc doc;
  for (int i = 0; i < 256; ++i) doc.GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  EXPECT_EQ(doc.GetUpdateCount(), 255);
  EXPECT_TRUE(doc.IsModified());
  doc.StockJointData(0);
  doc.OnEditUndo();
  EXPECT_EQ(doc.GetUpdateCount(), 254);
  doc.ResetUpdateCount();
  EXPECT_FALSE(doc.IsModified());
  doc.DecUpdateCount();
  EXPECT_EQ(doc.GetUpdateCount(), 0);

  // One edit and its undo leave the document unmodified.
  doc.StockJointData(0);
  doc.GetJointContainer()->GetRootJoint()->BRG = 3.0f;
  doc.GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  EXPECT_TRUE(doc.IsModified());
  doc.OnEditUndo();
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, SavedDocumentOpensAgainAndSavesToTheSameBytes) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  // The fixture's curve names a plug-in this program folder does not have;
  // reading would turn that key linear.
  doc.GetJointContainer()->GetKeyFrameAtFrame(1, 0, 10)->WTYPE = 0;
  std::string first = Save(doc, dir_ + "/rich.vko");
  ASSERT_FALSE(first.empty());

  CVeskDoc again;
  ASSERT_TRUE(again.OnOpenDocument((dir_ + "/rich.vko").c_str()));
  EXPECT_FALSE(again.IsModified());
  EXPECT_EQ(again.GetJointContainer()->GetJointList().GetSize(), 4);
  EXPECT_EQ(again.GetJointContainer()->GetMotionCount(), 2);
  EXPECT_EQ(again.GetMeshContainer()->GetMeshList().GetSize(), 2);
  EXPECT_EQ(Save(again, dir_ + "/again.vko"), first);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_FALSE(Exists(dir_ + "/rich.vko.vesktmp"));
}

TEST_F(DocumentTest, ExtensionsAreMatchedWithoutCaseAndOthersAreRefusedWithAMessage) {
  CVeskDoc source;
  PlaceRichDocument(source);
  std::string bytes = Save(source, dir_ + "/a.vko");
  struct Case {
    const char* name;
    bool opens;
    const char* message;  // after the file's path where it names it
  };
  const char kNotOurs[] = " は Vesk のドキュメントではありません";
  const Case cases[] = {{"b.vko", true, ""},
                        {"c.VKO", true, ""},
                        {"d.Vko", true, ""},
                        {"noextension", false, kNotOurs},
                        {"e.txt", false, kNotOurs},
                        {"f.qmo", false, "QMO ファイルの読み込みには対応していません"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir_ + "/" + c.name;
    std::ofstream(path, std::ios::binary) << bytes;
    boxes_.clear();
    CVeskDoc doc;
    EXPECT_EQ(doc.OnOpenDocument(path.c_str()) != FALSE, c.opens);
    EXPECT_EQ(boxes_.size(), c.opens ? 0u : 1u);
    if (!c.opens) {
      EXPECT_EQ(boxes_[0].find("システムエラー"), std::string::npos);
      EXPECT_EQ(boxes_[0], c.message == kNotOurs ? path + kNotOurs : std::string(c.message));
    }
    EXPECT_EQ(doc.GetJointContainer()->GetJointList().GetSize(), c.opens ? 4 : 1);
  }
}

// Joints added out of id order are saved as they stand and listed in id
// order once the document opens again.
TEST_F(DocumentTest, AnOpenedDocumentListsItsJointsInIdOrder) {
  CVeskDoc source;
  source.GetJointContainer()->AddJoint(0, 7);
  source.GetJointContainer()->AddJoint(0, 3);
  const std::string path = dir_ + "/order.vko";
  Save(source, path);
  CVeskDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  std::vector<int> ids;
  ForEachElement(doc.GetJointContainer()->GetJointList(), [&](CMEJoint* joint) { ids.push_back(joint->ID); });
  EXPECT_EQ(ids, (std::vector<int>{0, 3, 7}));

  // A file that lists them out of order (written by hand or by another
  // program) opens in id order too.
  std::string text = Save(doc, path);
  const size_t three = text.find("\tJoint 3 {");
  const size_t seven = text.find("\tJoint 7 {");
  ASSERT_LT(three, seven);
  const size_t sevenEnd = text.find("\n\t}\n", seven) + 4;
  const std::string block = text.substr(seven, sevenEnd - seven);
  text.erase(seven, block.size());
  text.insert(three, block);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  CVeskDoc shuffled;
  ASSERT_TRUE(shuffled.OnOpenDocument(path.c_str()));
  ids.clear();
  ForEachElement(shuffled.GetJointContainer()->GetJointList(), [&](CMEJoint* joint) { ids.push_back(joint->ID); });
  EXPECT_EQ(ids, (std::vector<int>{0, 3, 7}));
}

namespace {

// Each mesh's records and box as the document holds them.
std::vector<std::string> MeshRecordBytes(CVeskDoc& doc) {
  std::vector<std::string> bytes;
  ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
    const CMEVertexArray& v = mesh->m_aVertices;
    std::string b(reinterpret_cast<const char*>(v.GetData()), size_t(v.GetSize()) * sizeof(ME_VERTEX));
    b.append(reinterpret_cast<const char*>(&mesh->m_vBoxMin), sizeof(mesh->m_vBoxMin));
    b.append(reinterpret_cast<const char*>(&mesh->m_vBoxMax), sizeof(mesh->m_vBoxMax));
    bytes.push_back(std::move(b));
  });
  return bytes;
}

}  // namespace

// An opened document stands at rest, whatever its motions' keys say (the
// first motion moves a joint at its first key), and its meshes are posed
// there, without waiting for a view to draw them: every record and box is
// what posing the mesh again gives, for a document of two meshes (read on
// the workers) and of one (read on the document's thread), in joint editing
// (the rest pose) and in motion editing (the meshes skinned).
TEST_F(DocumentTest, AnOpenedDocumentStandsAtRestWithItsMeshesPosedThere) {
  for (const bool bOneMesh : {false, true}) {
    for (const BYTE mode : {BYTE(COMMODE_EDITJOINT), BYTE(COMMODE_EDITMOTION)}) {
      SCOPED_TRACE(std::string(bOneMesh ? "one mesh" : "two meshes") + (mode == COMMODE_EDITJOINT ? ", joints" : ", motions"));
      CVeskDoc source;
      PlaceRichDocument(source);
      if (bOneMesh) {
        ASSERT_EQ(source.GetMeshContainer()->DeleteMesh(1), 1);
      }
      const std::string path = dir_ + "/rest.vko";
      Save(source, path);
      CVeskDoc doc;
      doc.GetComMode()->SetComMode(mode);
      ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

      CMEJointAbsoluteArray pose;
      doc.GetJointContainer()->GetJointAbsoluteArray(pose);
      ASSERT_EQ(pose.GetSize(), 4);
      for (int i = 0; i < pose.GetSize(); ++i) {
        SCOPED_TRACE(pose[i].JID);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(pose[i].ABTRS.m[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << k;
      }
      EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), bOneMesh ? 1 : 2);
      ForEachElement(doc.GetMeshContainer()->GetMeshList(), [&](CMEMesh* mesh) {
        SCOPED_TRACE(mesh->m_txMeshName.GetPtr());
        ASSERT_GT(mesh->m_aVertices.GetSize(), 0);
        for (int v = 0; v < mesh->m_aVertices.GetSize(); ++v) {
          const ME_VERTEX& vertex = mesh->m_aVertices[v];
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(vertex.PW[c], vertex.POS[c], 1e-5f) << v;
          // Every vertex lies in a face, so its normal is a unit vector.
          const float* n = vertex.NORW;
          EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f) << v;
        }
      });
      const std::vector<std::string> opened = MeshRecordBytes(doc);
      if (mode == COMMODE_EDITJOINT) {
        ForEachElement(doc.GetMeshContainer()->GetMeshList(), [](CMEMesh* mesh) { mesh->ResetPose(); });
      } else {
        doc.UpdateMesh();
      }
      EXPECT_EQ(opened, MeshRecordBytes(doc));
    }
  }
}

// The open's rest pose counts as taken, as after any rest pose: a drag step
// right after the open keeps the meshes where they stand instead of taking
// it again.
TEST_F(DocumentTest, AnOpenedDocumentsRestPoseIsNotTakenAgainByADragStep) {
  CVeskDoc source;
  PlaceRichDocument(source);
  const std::string path = dir_ + "/rest.vko";
  Save(source, path);
  CVeskDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  CMEMeshList& meshes = doc.GetMeshContainer()->GetMeshList();
  ASSERT_NE(meshes.GetHeadPosition(), nullptr);
  CMEMesh* mesh = CMEMeshList::GetAt(meshes.GetHeadPosition());
  mesh->m_aVertices[0].PW[0] += 1.0f;
  const float moved = mesh->m_aVertices[0].PW[0];
  doc.UpdateMesh(UPDDOC_DRAG);
  EXPECT_EQ(mesh->m_aVertices[0].PW[0], moved);
  doc.UpdateMesh(UPDDOC_EDIT);
  EXPECT_EQ(mesh->m_aVertices[0].PW[0], mesh->m_aVertices[0].POS[0]);
}

TEST_F(DocumentTest, DamagedDocumentsFailAndLeaveTheDocumentAsItWas) {
  const char* const bodies[] = {
      "",                                                           // empty
      "Joint {\n\tRootJoint 0 ; \n}\n",                             // no header
      "Vesk Object format V00.70 ASCII \n\nMotionData {\n}\n",      // no joint block
      "Vesk Object format V00.70 ASCII \n\nJoint {\n\tRootJoint 0 ; \n\tJointNum 1 ; \n"
      "\tJoint 4 {\n\t\tName \"Lone\" ; \n\t\tParentID 4 ; \n\t\tChildID 0 {\n\t\t}\n\t}\n}\n",  // no root
  };
  CVeskDoc doc;
  PlaceRichDocument(doc);
  std::string before = Save(doc, dir_ + "/before.vko");
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    std::string path = dir_ + "/damaged.vko";
    std::ofstream(path, std::ios::binary) << body;
    boxes_.clear();
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("ファイルの読み込みに失敗しました", 0), 0u) << boxes_[0];
    EXPECT_EQ(Save(doc, dir_ + "/after.vko"), before);
  }
  boxes_.clear();
  EXPECT_FALSE(doc.OnOpenDocument((dir_ + "/missing.vko").c_str()));
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(DocumentTest, AFailedSaveKeepsTheOldFileTheCounterAndTheUndoStep) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  std::string path = dir_ + "/kept.vko";
  std::string old = Save(doc, path);
  doc.StockJointData(1);
  doc.GetJointContainer()->GetJoint(1)->BRG = 9.0f;
  doc.GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);

  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(doc.OnSaveDocument((dir_ + "/no/such/folder.vko").c_str()));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("に書き込めません"), std::string::npos);

  // A disk that fills up half-way: every write past the limit fails.
  BOOL saved_ok = testsupport::WithFileSizeLimit(64, [&] { return doc.OnSaveDocument(path.c_str()); });
  EXPECT_FALSE(saved_ok);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], "ファイルの書き込みに失敗しました\n" + path + "\nファイルが大きすぎます");
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_FALSE(Exists(path + ".vesktmp"));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.GetUpdateCount(), 1);
  EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 1);

  // A save that works resets the counter and leaves nothing to undo.
  Save(doc, path);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
}

TEST_F(DocumentTest, SelectingAJointSelectsItsKeyAtTheCurrentFrame) {
  CVeskDoc doc;
  PlaceRichDocument(doc);
  doc.SetSelMotionId(0);
  doc.SetFrameTimeVal(10);
  doc.SetSelJointId(1);
  EXPECT_EQ(doc.m_iSelKeyFrameId, doc.GetJointContainer()->GetKeyFrameAtFrame(1, 0, 10)->ID);
  doc.SetFrameTimeVal(5);
  doc.SetSelJointId(1);
  EXPECT_EQ(doc.m_iSelKeyFrameId, -1);
  EXPECT_EQ(doc.GetJointContainer()->GetMotionId(), 0);
  EXPECT_EQ(doc.GetJointContainer()->GetFrame(), 5);
}

// A document cut anywhere, or holding a count, index or frame it cannot
// hold, does not open: File Open leaves no new document, and one message
// names the file and what is wrong with it. The sample's counts are read from
// the file itself.
TEST_F(ProgramTest, ADamagedDocumentDoesNotOpenAndIsNamedWithItsFault) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(Docs().size(), 1u);
  CVeskDoc* first = Docs()[0];
  const std::string sample = ReadFile(Sample());
  ASSERT_FALSE(sample.empty());
  struct Case {
    std::string what, text;
  };
  std::vector<Case> cases;
  for (size_t length : formats_test::DamagingCuts(sample, 33))
    cases.push_back({"cut at " + std::to_string(length), sample.substr(0, length)});
  // The first occurrence of a line's word, with the number behind it replaced.
  auto replaced = [&](const std::string& word, const std::string& number) {
    const size_t at = sample.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    const size_t from = at + word.size();
    const size_t to = sample.find_first_not_of("-0123456789", from);
    return sample.substr(0, from) + number + sample.substr(to);
  };
  cases.push_back({"huge vertex count", replaced("Vertexes ", "2000000000")});
  cases.push_back({"negative vertex count", replaced("Vertexes ", "-3")});
  cases.push_back({"huge face count", replaced("Face ", "2147483647")});
  cases.push_back({"huge coordinate count", replaced("TextureUV ", "2147483647")});
  cases.push_back({"huge material count", replaced("Material ", "2147483647")});
  cases.push_back({"huge corner count", replaced("FNum ", "2147483647")});
  cases.push_back({"corner index far out", replaced("FNum 3 (", "2147483647")});
  cases.push_back({"frame far out", replaced("Val ", "2000000000")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/damaged.vko";
    std::ofstream(path, std::ios::binary) << c.text;
    boxes_.clear();
    EXPECT_EQ(theApp.OpenDocumentFile(path.c_str()), nullptr);
    VeskPumpMessages();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("ファイルの読み込みに失敗しました\n" + path + "\n", 0), 0u) << boxes_[0];
    EXPECT_GT(boxes_[0].size(), ("ファイルの読み込みに失敗しました\n" + path + "\n").size());
    ASSERT_EQ(Docs().size(), 1u);
    EXPECT_EQ(Docs()[0], first);
  }
  // The sample itself opens.
  boxes_.clear();
  EXPECT_NE(theApp.OpenDocumentFile(Sample().c_str()), nullptr);
  EXPECT_TRUE(boxes_.empty());
}
