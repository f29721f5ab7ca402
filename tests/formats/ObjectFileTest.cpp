/*
 * Checks that models written as .vko text come back unchanged, and that damaged or unusual text is
 * refused, repaired or reported in a fixed way. Most tests go through two helpers: Save writes a
 * Document to a temporary file and returns its bytes, and Load reads a path into a Document and
 * returns the reader's damage text, empty when nothing was wrong. Tests that need a reader's
 * return values drive CMEVKOFile directly. The last tests also compare child lists with the joint
 * file read and written by CMEVKJFile.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DocumentFixtures.h"
#include "FormatsTestUtil.h"
#include "ListWalk.h"
#include "JointFile.h"
#include "ObjectFile.h"

using formats_test::BuildRichDocument;
using formats_test::BuildTriangleDocument;
using formats_test::DataPath;
using formats_test::Document;
using formats_test::ReadAll;
using formats_test::TempPath;
using formats_test::ToCrLf;
using formats_test::WriteTemp;

namespace {

// Saves in the document's order: header, joints, meshes, motions, key frames.
std::string Save(Document& doc) {
  // The bytes are returned rather than the path, so a test can compare the text, cut it or change
  // its line ends and then hand it to LoadText or DamageOf.
  const std::string path = TempPath("save.vko");
  formats_test::WriteDocumentFile(doc, path);
  return ReadAll(path);
}

// Loads in the document's order into an emptied model; meshes that cannot be
// read are dropped. Answers what the readers found wrong (empty when nothing).
std::string Load(Document& doc, const std::string& path) {
  doc.joints.CleanUp();
  doc.meshes.clear();
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  // Joints must be read before joint motions, because key frames are attached to a joint by its id
  // and those of an id not in the list are passed over.
  file.ReadMotionData(doc.joints.GetMotionDataList());
  file.ReadJoint(doc.joints.GetJointList());
  file.ReadJointMotion(doc.joints.GetJointList());
  // The count is -1 when the file has no mesh, so the loop below then runs zero times.
  const int count = file.GetMeshCount();
  for (int i = 0; i < count; ++i) {
    CTextString name;
    file.ReadMeshName(name, i);
    auto mesh = std::make_unique<CMEMesh>();
    // A refused mesh is freed here with its unique_ptr. The meshes behind it move up, so an index
    // in doc.meshes need not be the index in the file.
    if (file.ReadMesh(*mesh, i, i)) doc.meshes.push_back(std::move(mesh));
  }
  doc.joints.SortJoints();
  // The text is turned into a std::string while the reader still exists, so the caller can keep it
  // after the file object is gone.
  return file.GetDamage();
}

// Drops the damage text, so a test that uses this says nothing about what was reported. Use Load
// or DamageOf where that matters.
void LoadText(Document& doc, const std::string& text) { Load(doc, WriteTemp("load.vko", text)); }

// Reads into a Document of its own and throws the model away. Only the report counts here.
std::string DamageOf(const std::string& text) {
  Document doc;
  return Load(doc, WriteTemp("damage.vko", text));
}

// The reader also takes text without this line, as many cases below show. The hand-written texts
// that are expected to give no damage start with it.
const std::string kHeader = "Vesk Object format V00.70 ASCII \n\n";

}  // namespace

// Pins the writer to a stored file: a change in spacing, number format or block order fails here
// even if the reader would still accept the result.
TEST(ObjectFile, WritesTheWorkedExampleByteForByte) {
  Document doc;
  BuildTriangleDocument(doc);
  EXPECT_EQ(ReadAll(DataPath("tri.vko")), Save(doc));
}

TEST(ObjectFile, ReadsTheWorkedExampleBack) {
  Document doc;
  // The model comes from the stored file and not from BuildTriangleDocument, so the reader is
  // tested apart from the writer.
  Load(doc, DataPath("tri.vko"));
  ASSERT_EQ(1, doc.joints.GetJointList().GetSize());
  EXPECT_TRUE(doc.joints.GetRootJoint()->JNM == "Root");
  ASSERT_EQ(1, doc.joints.GetMotionCount());
  EXPECT_STREQ("新規", doc.joints.GetMotionData(0)->NAME);
  // The arguments are the joint id and then the motion id. The pointer is asserted first because
  // the next line follows it.
  ASSERT_NE(nullptr, doc.joints.GetKeyFrameList(0, 0));
  // Rotations are stored with the scalar part last, so a 1 at index 3 goes with a rotation that
  // turns nothing.
  EXPECT_EQ(1.0f, doc.joints.GetKeyFrameList(0, 0)->GetKeyFrameAtFrame(0)->QROT[3]);
  ASSERT_EQ(1u, doc.meshes.size());
  const CMEMesh& mesh = *doc.meshes[0];
  EXPECT_TRUE(mesh.m_txMeshName == "tri");
  EXPECT_EQ(1, mesh.m_iVisible);
  ASSERT_EQ(3, mesh.m_aVertices.GetSize());
  EXPECT_EQ(2, mesh.m_aVertices[2].ID);
  EXPECT_EQ(-1, mesh.m_aVertices[2].MVI);
  EXPECT_EQ(1.0f, mesh.m_aVertices[2].POS[1]);
  EXPECT_EQ(3, mesh.m_aFaces[0].m_byVertex);
  EXPECT_STREQ("tri", mesh.GetMaterials().GetAt(0)->m_mtMaterial.MNM);
  EXPECT_EQ(5.0f, mesh.GetMaterials().GetAt(0)->m_mtMaterial.POW);
  // Saving the loaded model again covers the fields that are not checked one by one above.
  EXPECT_EQ(ReadAll(DataPath("tri.vko")), Save(doc));
}

TEST(ObjectFile, RoundTripsEveryStoredField) {
  Document doc;
  BuildRichDocument(doc);
  const std::string saved = Save(doc);
  // The lines the worked example does not show, as the format writes them.
  const char* lines[] = {
      "\tJoint 1 {\n\t\tName \"ボマソ 本 x\" ; \n\t\tJointType Skin ; \n\t\tJTYPE_Skin_Range(2.500000) ; \n"
      "\t\tOriginPos(0.000000 10.000000 -1.500000) ; \n\t\tOriginRot(0.000000 0.500000 0.000000 0.866025) ; \n"
      "\t\tRotType AxisZ; \n\t\tUserID 7 ; \n\t\tParentID 0 ; \n\t\tChildID 1 {\n\t\t\t(0) 2 ; \n\t\t}\n\t}\n",
      "\t\tRotType AxisY; \n",
      "\t\t Vec (1.000000 0.000000 0.250000) UnLock Joint 2 (1 0.750000) (2 0.250000) ; \n",
      "\t\t Vec (0.000000 1.000000 0.250000) Lock Joint 2 (0 1.000000) (0 0.000000) ; \n",
      "\t\t FNum 4 (3 3) (2 2) (1 1) (0 0) Mat(1) ; \n",
      "\t\t MatName \"木目\" Diffuse(1.000000 1.000000 1.000000 1.000000) Ambient(0.125000 0.125000 0.125000 1.000000) "
      "Specular(0.000000 0.000000 0.000000 1.000000) Emissive(0.000000 0.000000 0.000000 1.000000) Power(0.500000) "
      "TexName \"tex\\木目.bmp\" ; \n",
      "Mesh \"hidden\" {\n\tNonVisible\n\tVertexes 3 {\n",
      "\tMotion 2 {\n\t\tName \"走る run\" ; \n\t\tNoExport ; \n\t}\n",
      "\t\t\tkeyFrames 2 {\n\t\t\t\tRepeat ; \n",
      "\t\t\t\tId 1 Val 10 Pos(0.000000 0.000000 0.000000) Rot(0.000000 0.000000 0.000000 1.000000) Axs(45.000000) "
      "Sca(1.000000 1.000000 1.000000) WType 2 WName \"C:\\Vesk\\Weight\\Exw_Ovandir.dll\" ; \n",
  };
  // Each fragment may stand anywhere in the text, so this proves how a line is written but not the
  // order of the blocks. A missing fragment is printed.
  for (const char* line : lines) EXPECT_NE(std::string::npos, saved.find(line)) << line;
  Document back;
  LoadText(back, saved);
  // Equal text after a second save does not show that a field was stored at all, since one dropped
  // by the writer would be missing both times. The fragments above and the field checks below
  // close that gap.
  EXPECT_EQ(saved, Save(back));

  const CMEJoint* j1 = back.joints.GetJoint(1);
  ASSERT_NE(nullptr, j1);
  EXPECT_TRUE(j1->JNM == "ボマソ 本 x");
  EXPECT_EQ(JTYPE_SKIN, j1->JTP);
  EXPECT_EQ(ROTTYPE_AXISZ, j1->RTP);
  EXPECT_EQ(2.5f, j1->SRG);
  EXPECT_EQ(1, back.joints.GetJoint(2)->m_iParentId);
  EXPECT_EQ(0, back.joints.GetMotionData(2)->EXPORT);
  EXPECT_EQ(1, back.joints.GetKeyFrameList(1, 0)->GetRepeat());
  // GetKeyFrameAtFrame looks up by frame number: this key has Id 1 and Val 10, and it is found
  // with 10.
  EXPECT_STREQ("C:\\Vesk\\Weight\\Exw_Ovandir.dll", back.joints.GetKeyFrameList(1, 0)->GetKeyFrameAtFrame(10)->FNM);
  ASSERT_EQ(2u, back.meshes.size());
  EXPECT_EQ(0, back.meshes[1]->m_iVisible);
  EXPECT_EQ(1, back.meshes[0]->m_aVertices[2].Lock);
  EXPECT_EQ(4, back.meshes[0]->m_aFaces[0].m_byVertex);
  EXPECT_STREQ("tex\\木目.bmp", back.meshes[0]->GetMaterials().GetAt(1)->m_mtMaterial.TNM);

  // Carriage returns read as blanks.
  Document crlf;
  // The result is compared with the text that has plain line feeds, so a carriage return that
  // slipped into a name or was written back would fail.
  LoadText(crlf, ToCrLf(saved));
  EXPECT_EQ(saved, Save(crlf));
}

TEST(ObjectFile, ReadsWhatTheFormatAllowsBesideTheWrittenForm) {
  // Each case pairs a text with a check of the loaded model. The name goes into the trace, so a
  // failure inside a lambda can be tied to its case.
  struct Case {
    const char* name;
    std::string text;
    std::function<void(Document&)> check;
  } cases[] = {
      {"glued and separate semicolon after the rotation word",
       "Joint { Joint 0 { ChildID 2 { (0) 1 ; (1) 2 ; } } Joint 1 { RotType AxisZ; ParentID 0 ; } "
       "Joint 2 { RotType AxisZ ; ParentID 0 ; } }",
       [](Document& d) {
         // Joint 1 has the semicolon glued to the word and joint 2 has it apart. A reader that
         // took "AxisZ;" as one word would miss the rotation type of joint 1 only.
         EXPECT_EQ(ROTTYPE_AXISZ, d.joints.GetJoint(1)->RTP);
         EXPECT_EQ(ROTTYPE_AXISZ, d.joints.GetJoint(2)->RTP);
       }},
      {"keywords in any case, no header",
       "joint { JOINT 0 { name \"R\" } } motiondata 1 { MOTION 4 { NAME \"A\" NOEXPORT } } "
       "jointmotion { joint 0 { MOTIONID 4 { KEYFRAMES 1 { ID 3 VAL 9 } } } }",
       [](Document& d) {
         EXPECT_TRUE(d.joints.GetRootJoint()->JNM == "R");
         // A one-byte name is that byte alone, nothing of the default name.
         const ME_MOTIONFRAMEDATA* m = d.joints.GetMotionData(4);
         // The block's count is 1 but the motion's id is 4. Motions are found by their own id, so
         // the count does not limit the ids.
         ASSERT_NE(nullptr, m);
         EXPECT_STREQ("A", m->NAME);
         // The string comparison stops at the terminator in NAME[1], so the byte behind it has to
         // be looked at separately.
         EXPECT_EQ(0, m->NAME[2]);
         EXPECT_EQ(0, m->EXPORT);
         // GetKeyFrame takes the key's id, here 3, while FVAL holds its frame number, here 9.
         EXPECT_EQ(9, d.joints.GetKeyFrameList(0, 4)->GetKeyFrame(3)->FVAL);
       }},
      {"a motion block with the count 0 adds nothing",
       kHeader + "Joint { Joint 0 { } } MotionData 0 { Motion 1 { } }",
       [](Document& d) { EXPECT_EQ(0, d.joints.GetMotionCount()); }},
      {"the end of the file inside the third joint keeps the first two",
       "Joint { Joint 0 { ChildID 2 { (0) 1 ; (1) 2 ; } } Joint 1 { ParentID 0 ; } Joint 2 { Name \"x\"",
       [](Document& d) {
         EXPECT_EQ(2, d.joints.GetJointList().GetSize());
         // The root lists children 1 and 2, but joint 2 was cut off and dropped. Its entry must
         // leave the child list too, or the list would name a joint that does not exist.
         EXPECT_EQ(1, d.joints.GetRootJoint()->m_lstChildIds.GetSize());
       }},
      {"key frames of an unknown joint and a repeated motion are passed over",
       "Joint { Joint 0 { } } MotionData 1 { Motion 0 { } } JointMotion { Joint 9 { MotionId 0 { keyFrames 1 { Id 0 "
       "Val 5 } } } Joint 0 { MotionId 0 { keyFrames 1 { Id 0 Val 1 } } MotionId 0 { keyFrames 1 { Id 0 Val 2 } } } }",
       [](Document& d) {
         EXPECT_EQ(1, d.joints.GetRootJoint()->GetMotionFrames().GetSize());
         // The first block for a motion wins: the key at frame 1 stays and the later one at frame
         // 2 is not merged in.
         EXPECT_EQ(1, d.joints.GetKeyFrameList(0, 0)->GetKeyFrameAtFrame(1)->FVAL);
       }},
      {"a key list whose entries disagree with its count is dropped",
       "Joint { Joint 0 { } } JointMotion { Joint 0 { MotionId 0 { keyFrames 3 { Id 0 Val 1 } } "
       "MotionId 1 { keyFrames 1 { Id 0 Id 1 } } } }",
       [](Document& d) {
         // Motion 0 announces three keys and has one, motion 1 announces one and has two. Both
         // lists can still be fetched but are empty, so no partial list is kept.
         EXPECT_EQ(0, d.joints.GetKeyFrameList(0, 0)->GetSize());
         EXPECT_EQ(0, d.joints.GetKeyFrameList(0, 1)->GetSize());
       }},
      {"a document without meshes",
       "Joint { Joint 0 { } }",
       [](Document& d) { EXPECT_TRUE(d.meshes.empty()); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    LoadText(doc, c.text);
    c.check(doc);
  }
}

TEST(ObjectFile, MeshCountIsMinusOneWithoutMeshes) {
  CMEVKOFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("nomesh.vko", "Joint { }").c_str()));
  // Load relies on a count below one here. A caller that uses the count as a size has to handle -1
  // first.
  EXPECT_EQ(-1, file.GetMeshCount());
  CMEMesh mesh;
  EXPECT_EQ(0, file.ReadMesh(mesh, 0, 0));
}

TEST(ObjectFile, BrokenJointTreesAddNothing) {
  const char* trees[] = {
      "Joint { Joint 1 { ParentID 0 ; } }",                       // no root
      "Joint { Joint 0 { } Joint 1 { } Joint 1 { } }",            // an id twice
      "Joint { Joint 0 { } Joint -4 { } }",                       // a negative id
  };
  for (const char* tree : trees) {
    SCOPED_TRACE(tree);
    CMEJointList joints;
    joints.InitRoot();
    CMEVKOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("tree.vko", tree).c_str()));
    // Reading is all or nothing. The second and third trees begin with a valid root, yet the list
    // must still hold just the root made by InitRoot, with no joint added before the fault was
    // found.
    EXPECT_EQ(0, file.ReadJoint(joints));
    EXPECT_EQ(1, joints.GetSize());
  }
}

TEST(ObjectFile, CyclesAndDanglingParentsAreRepairedIntoOneTree) {
  Document doc;
  // Joints 1 and 2 name each other as parent, and joint 3 names a parent 77 that does not exist.
  // All of them are kept and hung below the root instead of being dropped.
  LoadText(doc,
           "Joint { Joint 0 { ChildID 1 { (0) 1 ; } } Joint 1 { ParentID 2 ; ChildID 1 { (0) 2 ; } } "
           "Joint 2 { ParentID 1 ; ChildID 1 { (0) 1 ; } } Joint 3 { ParentID 77 ; } }");
  ASSERT_EQ(4, doc.joints.GetJointList().GetSize());
  // Every joint reaches the root by its parents, within as many steps as joints.
  for (int id = 1; id <= 3; ++id) {
    // With four joints, a path to the root has at most three steps. The limit of four ends the
    // walk in a cycle, where the id stays other than 0 and the check fails.
    int steps = 0;
    int at = id;
    while (at != 0 && steps++ < 4) at = doc.joints.GetJoint(at)->m_iParentId;
    EXPECT_EQ(0, at) << id;
  }
}

TEST(ObjectFile, DamagedMeshBlocksAreRefused) {
  const std::string head = "Mesh \"m\" {\n";
  // Three vertices, three texture coordinates and one material make 0 to 2 the valid corner
  // indices and Mat(0) the only valid material. In a face pair the first number is the vertex and
  // the second the texture coordinate, so (3 2) and (2 3) fail for different reasons.
  const std::string vertices = "Vertexes 3 { Vec (0 0 0) ; Vec (1 0 0) ; Vec (0 1 0) ; }\n";
  const std::string uvs = "TextureUV 3 { UV(0 0) ; UV(1 0) ; UV(0 1) ; }\n";
  const std::string material = "Material 1 { MatName \"m\" ; }\n";
  struct {
    const char* name;
    std::string text;
    // What ReadMesh must return: 1 for a mesh that is read, 0 for one that is refused. The same
    // value decides below whether damage is expected.
    int result;
  } cases[] = {
      {"sound", head + vertices + uvs + "Face 1 { FNum 3 (0 0) (1 1) (2 2) Mat(0) ; }\n" + material + "}", 1},
      {"corner beyond the vertices", head + vertices + uvs + "Face 1 { FNum 3 (0 0) (1 1) (3 2) Mat(0) ; }\n" + material + "}", 0},
      {"negative corner", head + vertices + uvs + "Face 1 { FNum 3 (0 0) (-1 1) (2 2) Mat(0) ; }\n" + material + "}", 0},
      {"texture coordinate beyond", head + vertices + uvs + "Face 1 { FNum 3 (0 0) (1 1) (2 3) Mat(0) ; }\n" + material + "}", 0},
      {"material beyond", head + vertices + uvs + "Face 1 { FNum 3 (0 0) (1 1) (2 2) Mat(1) ; }\n" + material + "}", 0},
      {"five corners", head + vertices + uvs + "Face 1 { FNum 5 (0 0) (1 1) (2 2) (0 0) (1 1) Mat(0) ; }\n" + material + "}", 0},
      {"fewer entries than the count", head + "Vertexes 4 { Vec (0 0 0) ; }\n}", 0},
      {"more entries than the count", head + "Vertexes 1 { Vec (0 0 0) ; Vec (0 0 0) ; }\n}", 0},
      {"a count the file cannot hold", head + "Vertexes 2000000000 { }\n}", 0},
      {"a negative count", head + "TextureUV -1 { }\n}", 0},
      {"a block that runs into the next mesh", head + vertices + "Mesh \"n\" { }", 0},
      // A vertex's joint pairs must number what its count says, however large.
      {"a pair count far beyond the pairs",
       head + "Vertexes 3 { Vec (0 0 0) Joint 2000000000 (0 1) (0 0) ; Vec (1 0 0) ; Vec (0 1 0) ; }\n" + uvs +
           "Face 1 { FNum 3 (0 0) (1 1) (2 2) Mat(0) ; }\n" + material + "}",
       0},
      {"a pair count above the pairs",
       head + "Vertexes 3 { Vec (0 0 0) Joint 5 (0 1) (0 0) ; Vec (1 0 0) ; Vec (0 1 0) ; }\n}", 0},
      {"a pair count below the pairs",
       head + "Vertexes 3 { Vec (0 0 0) Joint 1 (0 1) (0 0) ; Vec (1 0 0) ; Vec (0 1 0) ; }\n}", 0},
      {"a negative pair count", head + "Vertexes 3 { Vec (0 0 0) Joint -1 ; Vec (1 0 0) ; Vec (0 1 0) ; }\n}", 0},
      {"a negative vertex count", head + "Vertexes -3 { }\n}", 0},
      {"a face count the file cannot hold", head + vertices + uvs + "Face 2147483647 { }\n}", 0},
      {"a coordinate count the file cannot hold", head + vertices + "TextureUV 2147483647 { }\n}", 0},
      {"a material count the file cannot hold", head + vertices + uvs + "Material 2147483647 { }\n}", 0},
      {"a corner count beyond four", head + vertices + uvs + "Face 1 { FNum 2147483647 (0 0) Mat(0) ; }\n" + material + "}", 0},
      {"a corner index far beyond the vertices",
       head + vertices + uvs + "Face 1 { FNum 3 (0 0) (1 1) (2147483647 2) Mat(0) ; }\n" + material + "}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new reader for each case keeps the damage noted for one text from showing up in the next.
    CMEVKOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("damaged.vko", c.text).c_str()));
    CMEMesh mesh;
    EXPECT_EQ(c.result, file.ReadMesh(mesh, 0, 0));
    // A refused mesh is reported by its name, so the document can say which.
    EXPECT_EQ(c.result == 0, file.IsDamaged() != FALSE);
    // The name must be the one of the refused mesh, also where its block runs into mesh "n".
    if (c.result == 0) {
      EXPECT_NE(std::string(file.GetDamage()).find("\"m\""), std::string::npos) << file.GetDamage();
    }
  }
}

// What the program writes reads clean whatever it holds: no mesh, no motion,
// one triangle, every kind of field.
TEST(ObjectFile, EverySavedDocumentReadsWithoutDamage) {
  // The empty lambda leaves the Document as it was constructed, which covers saving without meshes
  // or motions.
  const std::function<void(Document&)> builds[] = {
      [](Document&) {}, BuildTriangleDocument, BuildRichDocument};
  for (const auto& build : builds) {
    Document doc;
    build(doc);
    EXPECT_EQ("", DamageOf(Save(doc)));
  }
}

TEST(ObjectFile, EveryCutOfADocumentIsReportedAsDamaged) {
  Document doc;
  BuildRichDocument(doc);
  const std::string saved = Save(doc);
  // The whole text must read clean first, otherwise damage found in the shortened texts would not
  // prove that the cut caused it.
  EXPECT_EQ("", DamageOf(saved));
  for (size_t length : formats_test::DamagingCuts(saved)) EXPECT_NE("", DamageOf(saved.substr(0, length))) << length;
}

TEST(ObjectFile, KeyFramesBeyondTheLastFrameAreReported) {
  const struct {
    // Kept as text because it is used twice: it is put into the file and then looked for in the
    // damage, which must quote the refused value as it was written. Frames 0 to 65535 are
    // accepted; 65536 and -1 are reported.
    const char* frame;
    bool damaged;
  } cases[] = {{"0", false}, {"2999", false}, {"65535", false}, {"65536", true}, {"-1", true}, {"2000000000", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    const std::string damage =
        DamageOf(kHeader + "Joint {\n\tJoint 0 {\n\t}\n}\nMotionData 1 {\n\tMotion 0 {\n\t}\n}\n"
                           "JointMotion {\n\tJoint 0 {\n\t\tMotionId 0 {\n\t\t\tkeyFrames 1 {\n\t\t\t\tId 0 Val " +
                 c.frame + " ; \n\t\t\t}\n\t\t}\n\t}\n}\n");
    EXPECT_EQ(c.damaged, !damage.empty()) << damage;
    if (c.damaged) {
      EXPECT_NE(damage.find(c.frame), std::string::npos) << damage;
    }
  }
}

TEST(ObjectFile, EveryCutOfADocumentLoadsWithoutFault) {
  Document doc;
  BuildRichDocument(doc);
  const std::string saved = Save(doc);
  // Tries the lengths 0, 11, 22 and so on, beginning with an empty file. Only the loaded model is
  // checked here; that cuts are reported is the matter of another test.
  for (size_t length = 0; length < saved.size(); length += 11) {
    Document back;
    LoadText(back, saved.substr(0, length));
    for (auto& mesh : back.meshes) {
      // Whatever a cut mesh holds, its faces name only what it has.
      for (int i = 0; i < mesh->m_aFaces.GetSize(); ++i)
        for (int k = 0; k < mesh->m_aFaces[i].m_byVertex; ++k)
          EXPECT_LT(mesh->m_aFaces[i].UVR[k], mesh->m_aVertices.GetSize());
      for (int i = 0; i < mesh->GetMaterials().GetSize(); ++i) EXPECT_NE(nullptr, mesh->GetMaterials().GetAt(i));
    }
  }
}

TEST(ObjectFile, NamesWithDoubleQuotesKeepTheFileReadable) {
  Document doc;
  // Names stand between double quotes in the file, so a quote inside one would end it early. They
  // come back as single quotes, which means such a name is not restored exactly.
  doc.joints.GetRootJoint()->SetName("say \"hi\"");
  // This joint is written after the root, so it would be lost if the root's name upset the reading
  // of what follows.
  doc.joints.AddJoint(0, 1);
  const std::string saved = Save(doc);
  Document back;
  LoadText(back, saved);
  ASSERT_EQ(2, back.joints.GetJointList().GetSize());
  EXPECT_TRUE(back.joints.GetRootJoint()->JNM == "say 'hi'");
}

// A child list whose count disagrees with its entries is read up to its own
// closing brace in both the document and the joint file, and both give the
// same tree: the list only repeats the parent ids.
TEST(ObjectFile, ChildCountsFollowOneRuleInBothFiles) {
  // The list always has two entries, and none of these counts is 2: they lie far above, above,
  // below, at zero and below zero.
  for (const char* count : {"2000000000", "5", "1", "0", "-3"}) {
    SCOPED_TRACE(count);
    // The text starts with "ChildID" so that it fits the document as it stands and becomes
    // "T_ChildID" for the joint file, where "T_" is put in front.
    const std::string children = std::string("ChildID ") + count + " { (0) 2 ; (1) 1 ; } ";
    Document doc;
    LoadText(doc, "Joint { Joint 0 { " + children + "} Joint 1 { ParentID 0 ; } Joint 2 { ParentID 0 ; } }");
    ASSERT_EQ(3, doc.joints.GetJointList().GetSize());
    std::vector<DWORD> fromDocument;
    ForEachElement(doc.joints.GetRootJoint()->m_lstChildIds, [&](DWORD id) { fromDocument.push_back(id); });
    // The entries name 2 before 1 while the joints follow in the order 1, 2. Getting {2, 1} shows
    // that the order comes from the list and not from the parent ids.
    EXPECT_EQ((std::vector<DWORD>{2, 1}), fromDocument);

    CMEVKJJointArray records;
    CMEVKJFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("children.vkj", "T_Jointes 3 { T_Joint { T_Id 0 ; T_" + children +
                                                             "} T_Joint { T_Id 1 ; T_ParentID 0 ; } "
                                                             "T_Joint { T_Id 2 ; T_ParentID 0 ; } }")
                                      .c_str()));
    ASSERT_EQ(1, file.ReadJoints(records));
    std::vector<DWORD> fromJointFile;
    ForEachElement(records.GetRootJoint()->m_lstChildIds, [&](DWORD id) { fromJointFile.push_back(id); });
    EXPECT_EQ(fromDocument, fromJointFile);
    EXPECT_EQ(0, records.GetJoint(2)->m_iParentId);
  }
}

// A ChildID count without its group: the brace or parenthesis read where
// the group would open belongs to the entry and is given back, so the entry
// closes there and the next joint is read as its own.
TEST(ObjectFile, AChildCountWithoutItsGroupGivesBackWhatFollows) {
  for (const char* after : {"}", "( )"}) {
    SCOPED_TRACE(after);
    Document doc;
    // In the first case the brace already closes joint 0, so no other is added. In the second the
    // parentheses stand where the group would, and the joint needs its own brace after them.
    const std::string text = kHeader + "Joint { Joint 0 { ChildID 0 " + after + (std::string(after) == "}" ? "" : " }") +
                             " Joint 1 { ParentID 0 ; } }\nJointMotion {\n}\n";
    // A count of 0 without a group is accepted as sound, not merely survived.
    EXPECT_EQ("", DamageOf(text));
    LoadText(doc, text);
    EXPECT_EQ(2, doc.joints.GetJointList().GetSize());
  }
}

// A joint's children keep their order through a save and a reopen, in the
// document file and in the joint file, also where it differs from the order
// of the ids and of the joint list (a tree that lists children by id would
// show them in another order after every reopen).
TEST(ObjectFile, ChildrenKeepTheirOrderThroughASaveAndAReopen) {
  Document doc;
  // The arguments are the parent's id and then the new joint's id.
  doc.joints.AddJoint(0, 4);
  doc.joints.AddJoint(0, 1);
  doc.joints.AddJoint(4, 2);
  doc.joints.AddJoint(4, 3);
  doc.joints.AddJoint(0, 5);
  // Replaces the child list to set its order. The ids given must be the same children that
  // AddJoint hung below this joint, or the lists and the parent ids would disagree.
  auto setChildren = [&](int id, std::vector<int> children) {
    CMEJoint* joint = doc.joints.GetJoint(id);
    joint->RemoveAllChildren();
    for (int child : children) joint->AddChild(child);
  };
  // 5, 1, 4 differs both from the order of the ids (1, 4, 5) and from the order of adding (4, 1,
  // 5), so neither can pass for the stored order.
  setChildren(0, {5, 1, 4});
  setChildren(4, {3, 2});
  // The cast only satisfies ForEachElement's parameter. The callback takes each id by value and
  // leaves the list as it is.
  auto childrenOf = [](const CQZListDWORD& list) {
    std::vector<DWORD> ids;
    ForEachElement(const_cast<CQZListDWORD&>(list), [&](DWORD id) { ids.push_back(id); });
    return ids;
  };
  const std::vector<DWORD> rootOrder{5, 1, 4};
  const std::vector<DWORD> fourOrder{3, 2};

  Document back;
  EXPECT_EQ("", Load(back, WriteTemp("order.vko", Save(doc))));
  // Validation runs before the orders are compared, so a reordering done by it would be caught as
  // well.
  EXPECT_EQ(1, back.joints.ValidateJointTree());
  EXPECT_EQ(rootOrder, childrenOf(back.joints.GetRootJoint()->m_lstChildIds));
  EXPECT_EQ(fourOrder, childrenOf(back.joints.GetJoint(4)->m_lstChildIds));

  CMEVKJJointArray records;
  CMEJointArray joints;
  doc.joints.GetJointArray(joints);
  // The size is set first because the loop fills the records through records[i].
  records.SetSize(joints.GetSize());
  for (int i = 0; i < joints.GetSize(); ++i) {
    records[i]->m_iId = joints[i]->ID;
    records[i]->m_iParentId = joints[i]->m_iParentId;
    // AddTail in list order carries the order over. Sorting here or adding at the head would
    // defeat the comparison at the end.
    for (DWORD child : childrenOf(joints[i]->m_lstChildIds)) records[i]->m_lstChildIds.AddTail(child);
  }
  const std::string path = TempPath("order.vkj");
  {
    // The block ends the writer's life before the same path is opened for reading, so the reader
    // does not meet a file that is still being written.
    CMEVKJFile file;
    ASSERT_EQ(1, file.Open(path.c_str(), "wb"));
    file.WriteHeader();
    file.WriteJoints(records);
  }
  CMEVKJJointArray read;
  CMEVKJFile file;
  ASSERT_EQ(1, file.OpenRead(path.c_str()));
  ASSERT_EQ(1, file.ReadJoints(read));
  EXPECT_STREQ("", file.GetDamage());
  // Notes are kept apart from damage, so both must be empty for the file to count as read without
  // remark.
  EXPECT_EQ(0, file.GetNoteCount()) << file.GetNote();
  EXPECT_EQ(rootOrder, childrenOf(read.GetRootJoint()->m_lstChildIds));
  EXPECT_EQ(fourOrder, childrenOf(read.GetJoint(4)->m_lstChildIds));
}
