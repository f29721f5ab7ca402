// The .X export plug-in, loaded from the "Export" folder as the program
// loads it: the text for a small character, which objects appear when, where
// the mesh goes, how names are made safe, and every file read back by assimp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "FileSizeLimit.h"
#include "PluginTestSupport.h"
#include "XSceneCheck.h"

using namespace plugintest;

namespace {

// Three joints in a chain, a textured and a plain material on a quad of two
// triangles weighted over all three joints, and two motions; in the second
// the head has no keys. tests/data/plugins/three_joints.x is its file.
FxCharacter ThreeJointCharacter() {
  FxCharacter c;
  FxMaterial skin;
  skin.name = "skin";
  skin.diffuse[1] = 0.5f, skin.diffuse[2] = 0.25f;
  skin.power = 8.0f;
  skin.specular[0] = skin.specular[1] = skin.specular[2] = 0.5f;
  skin.texture = "skin.png";
  skin.textureFlag = true;
  FxMaterial cloth;
  cloth.name = "cloth";
  cloth.diffuse[0] = 0.0f, cloth.diffuse[1] = 0.0f;
  c.materials = {skin, cloth};

  FxMesh body;
  body.name = "body";
  body.vertices = {{0, 0, 0, 0, 1.0f}, {1, 0, 0, 1, 1.0f}, {1, 1, 0, 1, 0.5f, 2, 0.5f}, {0, 1, 0, 2, 1.0f}};
  body.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  body.faces = {{{0, 1, 2}, {}, 0}, {{0, 2, 3}, {}, 1}};
  c.meshes = {body};

  FxJoint root{0, -1, "Root"};
  root.children = {1};
  FxKey raised{10, {0.0f, 0.0f, 1.0f}};
  root.keys[0] = {FxKey{0}, raised};
  root.keys[5] = {FxKey{0}};
  FxJoint spine{1, 0, "Spine"};
  spine.pos[0] = spine.offset[0] = 1.0f;
  spine.pos[1] = spine.offset[1] = 2.0f;
  spine.pos[2] = spine.offset[2] = 3.0f;
  spine.children = {2};
  spine.keys[0] = {FxKey{0}, FxKey{10}};
  FxKey grown{0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {2.0f, 2.0f, 2.0f}};
  spine.keys[5] = {grown};
  FxJoint head{2, 1, "Head"};
  head.pos[0] = 1.0f, head.pos[1] = 3.0f, head.pos[2] = 3.0f;
  head.offset[1] = 1.0f;
  FxKey turned{10, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}};
  head.keys[0] = {FxKey{0}, turned};
  c.joints = {root, spine, head};
  c.motions = {{0, "walk"}, {5, "idle"}};
  return c;
}

std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The data objects of a file, without the template definitions before them.
std::string DataPart(const std::string& text) {
  const size_t start = text.find("\r\nFrame SCENL_ROOT {");
  return start == std::string::npos ? std::string() : text.substr(start);
}

class XExportTest : public ::testing::Test {
 protected:
  // Every file left in the folder is an .X file the plug-in wrote; each
  // must load in assimp and pass the checks every file passes.
  void TearDown() override {
    for (const std::string& name : m_folder.Files()) {
      SCOPED_TRACE("file " + name);
      EXPECT_EQ(name.find(".vesktmp"), std::string::npos);
      Assimp::Importer importer;
      if (const aiScene* scene = LoadX(importer, m_folder / name)) CheckXScene(scene);
    }
  }

  // Exports and returns the file's data objects; the scene assimp reads
  // from the file stays in m_importer. Messages go to pMessages, or there
  // must be none.
  std::string Export(const FxCharacter& character, const std::string& name = "out.x",
                     std::vector<MessageRecord>* pMessages = nullptr) {
    CModalAnswers answers;
    CExportRecords records(character);
    EXPECT_EQ(RunExport(kXPlugin, records.Data(), m_folder / name), 1);
    if (pMessages != nullptr)
      *pMessages = answers.messages;
    else
      EXPECT_TRUE(answers.messages.empty());
    EXPECT_TRUE(answers.dialogCaptions.empty());
    m_scene = LoadX(m_importer, m_folder / name);
    return DataPart(ReadAll(m_folder / name));
  }

  TempFolder m_folder;
  Assimp::Importer m_importer;
  const aiScene* m_scene = nullptr;
};

TEST_F(XExportTest, ThreeJointsAndTwoMotionsMatchTheGoldenText) {
  Export(ThreeJointCharacter());
  EXPECT_EQ(ReadAll(m_folder / "out.x"), ToCrLf(ReadAll(DataPath("three_joints.x"))));

  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(TreeText(m_scene->mRootNode), "SCENL_ROOT(Root(Spine(Head)))");
  EXPECT_EQ(MeshNode(m_scene->mRootNode), m_scene->mRootNode);
  EXPECT_EQ(FaceCount(m_scene), 2u);
  EXPECT_EQ(VertexCount(m_scene), 6u);  // a vertex per face corner
  const std::map<std::string, std::vector<float>> expected = {
      {"Root", {1.0f, 1.0f}}, {"Spine", {0.5f, 0.5f, 1.0f}}, {"Head", {0.5f, 0.5f, 1.0f}}};
  EXPECT_EQ(BoneWeights(m_scene), expected);
  ASSERT_EQ(m_scene->mNumAnimations, 2u);
  const unsigned keys[2] = {2, 1};
  for (unsigned a = 0; a < 2; ++a) {
    const aiAnimation* animation = m_scene->mAnimations[a];
    EXPECT_STREQ(animation->mName.C_Str(), a == 0 ? "walk" : "idle");
    ASSERT_EQ(animation->mNumChannels, 3u);
    for (unsigned c = 0; c < 3; ++c) EXPECT_EQ(animation->mChannels[c]->mNumPositionKeys, keys[a]);
  }
  // The head's turn reaches the reader as the rotation it was.
  const aiNodeAnim* head = m_scene->mAnimations[0]->mChannels[2];
  EXPECT_STREQ(head->mNodeName.C_Str(), "Head");
  EXPECT_NEAR(std::abs(head->mRotationKeys[1].mValue.w), 0.5f, 1e-5f);
  EXPECT_NEAR(head->mPositionKeys[1].mValue.y, 1.0f, 1e-5f);
}

TEST_F(XExportTest, SkinAnimationsAndTexturesAppearOnlyWhenThereIsSomethingToWrite) {
  struct Case {
    const char* what;
    std::function<void(FxCharacter&)> change;
    std::function<void(const std::string&, const aiScene*)> check;
  };
  const Case cases[] = {
      {"no motions", [](FxCharacter& c) { c.motions.clear(); },
       [](const std::string& text, const aiScene* scene) {
         EXPECT_FALSE(Has(text, "AnimationSet "));
         EXPECT_FALSE(Has(text, "AnimTicksPerSecond"));
         EXPECT_FALSE(Has(text, " XSkinMeshHeader {"));
         EXPECT_FALSE(Has(text, " SkinWeights {"));
         EXPECT_EQ(scene->mNumAnimations, 0u);
         EXPECT_TRUE(BoneWeights(scene).empty());
       }},
      {"one bone",
       [](FxCharacter& c) {
         for (FxVertex& v : c.meshes[0].vertices) v = {v.x, v.y, v.z, 1, 1.0f};
       },
       [](const std::string& text, const aiScene* scene) {
         EXPECT_FALSE(Has(text, " SkinWeights {"));
         EXPECT_TRUE(BoneWeights(scene).empty());
         EXPECT_EQ(scene->mNumAnimations, 2u);
       }},
      {"a joint without weights",
       [](FxCharacter& c) {
         c.meshes[0].vertices[2].weight1 = 0.0f;
         c.meshes[0].vertices[3].joint0 = 1;
       },
       [](const std::string& text, const aiScene* scene) {
         EXPECT_FALSE(Has(text, "\"Head\";"));
         EXPECT_TRUE(Has(text, "{Head}"));
         EXPECT_EQ(BoneWeights(scene).count("Head"), 0u);
         EXPECT_EQ(scene->mAnimations[1]->mNumChannels, 3u);
       }},
      {"a material without texture",
       [](FxCharacter& c) { c.materials[0].textureFlag = false; },
       [](const std::string& text, const aiScene*) {
         EXPECT_FALSE(Has(text, "TextureFilename {\r\n"));
         EXPECT_FALSE(Has(text, "skin.png"));
       }},
      {"a mesh with faces but no vertex",
       [](FxCharacter& c) {
         c.meshes[0].vertices.clear();
         c.meshes[0].uvs.clear();
       },
       [](const std::string& text, const aiScene* scene) {
         EXPECT_FALSE(Has(text, " Mesh {"));
         EXPECT_EQ(scene->mNumAnimations, 2u);
       }},
      {"a mesh without a face (readers refuse such a mesh)",
       [](FxCharacter& c) { c.meshes[0].faces = {{{0, 1}, {}, 0}}; },
       [](const std::string& text, const aiScene* scene) {
         EXPECT_FALSE(Has(text, " Mesh {"));
         EXPECT_EQ(scene->mNumAnimations, 2u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FxCharacter character = ThreeJointCharacter();
    c.change(character);
    const std::string text = Export(character);
    ASSERT_NE(m_scene, nullptr);
    c.check(text, m_scene);
  }
}

TEST_F(XExportTest, TheMeshGoesIntoTheFrameItsJointNamesOrUnderTheRoot) {
  struct Case {
    int joint;
    const char* node;
  };
  for (const Case& c : {Case{-1, "SCENL_ROOT"}, Case{1, "Spine"}, Case{99, "SCENL_ROOT"}}) {
    SCOPED_TRACE(c.joint);
    FxCharacter character = ThreeJointCharacter();
    character.meshJoint = c.joint;
    const std::string text = Export(character);
    ASSERT_NE(m_scene, nullptr);
    const aiNode* holder = MeshNode(m_scene->mRootNode);
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(holder->mName.C_Str(), c.node);
    EXPECT_EQ(FaceCount(m_scene), 2u);
    // Under the root frame the mesh follows the whole joint hierarchy.
    if (c.joint != 1) {
      EXPECT_LT(text.find(" Frame Root {"), text.find(" Mesh {"));
    }
  }
}

TEST_F(XExportTest, NamesKeepTheirOwnTextWithOnlyWhatTheGrammarReservesReplacedAndStayUnique) {
  FxCharacter character = ThreeJointCharacter();
  // "ボ" is 0x83 0x7B: its second byte is a brace to a reader going byte by
  // byte. "ー" (0x81 0x5B) and the rest are kept whole.
  const std::vector<std::string> names = {"腕", "腕", "2nd", "SCENL_ROOT", "a b{c};d", "word", "Frame", "ボーン", "array"};
  const std::vector<std::string> expected = {"腕",   "腕_2",  "_2nd", "SCENL_ROOT_2", "a_b_c__d",
                                             "_word", "Frame", "_ーン", "_array"};
  character.joints[2].name = names[0];
  character.joints[2].children = {3};
  for (int id = 3; id < static_cast<int>(names.size()) + 2; ++id) {
    FxJoint joint{id, id - 1, names[id - 2]};
    if (id + 1 < static_cast<int>(names.size()) + 2) joint.children = {id + 1};
    character.joints.push_back(joint);
  }
  for (size_t i = 0; i < character.meshes[0].vertices.size(); ++i) {
    // Every new joint weighs a vertex, so that each has skin weights.
    character.meshes[0].vertices[i].joint1 = static_cast<int>(i) + 3;
    character.meshes[0].vertices[i].weight1 = 0.25f;
  }
  character.materials[0].name = "肌";
  character.materials[1].name = "肌";
  character.motions[0].name = "歩く";
  character.motions[1].name = "待機 2";
  std::vector<MessageRecord> messages;
  const std::string text = Export(character, "out.x", &messages);
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(messages.size(), 1u);
  std::string tree = "SCENL_ROOT(Root(Spine(";
  for (const std::string& name : expected) tree += name + "(";
  tree.pop_back();
  tree += std::string(expected.size() - 1, ')') + ")))";
  EXPECT_EQ(TreeText(m_scene->mRootNode), tree);
  for (const std::string name : {"腕_2", "_2nd", "SCENL_ROOT_2", "a_b_c__d"}) {
    EXPECT_TRUE(Has(text, "\"" + name + "\";")) << name;
    EXPECT_EQ(BoneWeights(m_scene).count(name), 1u) << name;
  }
  for (const std::string& name : expected) EXPECT_TRUE(Has(text, "{" + name + "}")) << name;
  // Materials and motions read back with their own names, made unique.
  std::vector<std::string> materials;
  for (unsigned m = 0; m < m_scene->mNumMaterials; ++m) {
    aiString name;
    m_scene->mMaterials[m]->Get(AI_MATKEY_NAME, name);
    materials.push_back(name.C_Str());
  }
  EXPECT_EQ(materials, (std::vector<std::string>{"肌", "肌_2"}));
  ASSERT_EQ(m_scene->mNumAnimations, 2u);
  EXPECT_STREQ(m_scene->mAnimations[0]->mName.C_Str(), "歩く");
  EXPECT_STREQ(m_scene->mAnimations[1]->mName.C_Str(), "待機_2");
}

TEST_F(XExportTest, KeysReachTheReaderAtTheirFramesAtThePreviewsRateWithTheirOpacity) {
  FxCharacter character = ThreeJointCharacter();
  // A key at an odd frame between the grid's, and the last frame.
  FxKey odd{15, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.45399f, 0.89101f}};  // 54 degrees about z
  FxKey last{31, {0.0f, 2.0f, 0.0f}};
  character.joints[1].keys[0] = {FxKey{0}, FxKey{14}, odd, FxKey{16}, last};
  character.materials[0].diffuse[3] = 1.0f;
  character.materials[1].diffuse[3] = 0.25f;
  Export(character);
  ASSERT_NE(m_scene, nullptr);
  for (unsigned a = 0; a < m_scene->mNumAnimations; ++a) EXPECT_EQ(m_scene->mAnimations[a]->mTicksPerSecond, 75.0);
  const aiNodeAnim* spine = m_scene->mAnimations[0]->mChannels[1];
  ASSERT_STREQ(spine->mNodeName.C_Str(), "Spine");
  ASSERT_EQ(spine->mNumRotationKeys, 5u);
  EXPECT_EQ(spine->mRotationKeys[2].mTime, 15.0);
  const aiQuaternion& q = spine->mRotationKeys[2].mValue;
  EXPECT_NEAR(2.0 * std::acos(std::min(1.0f, std::abs(q.w))) * 180.0 / 3.14159265358979, 54.0, 0.01);
  EXPECT_EQ(spine->mPositionKeys[4].mTime, 31.0);
  EXPECT_NEAR(spine->mPositionKeys[4].mValue.y, 4.0f, 1e-5f);  // the key's 2 and the joint's offset 2
  // Opacity is the diffuse colour's alpha, as stored.
  std::vector<float> alphas;
  for (unsigned m = 0; m < m_scene->mNumMaterials; ++m) {
    aiColor4D diffuse;
    ASSERT_EQ(m_scene->mMaterials[m]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    alphas.push_back(diffuse.a);
  }
  EXPECT_EQ(alphas, (std::vector<float>{1.0f, 0.25f}));
}

TEST_F(XExportTest, DamagedRecordsStillGiveAFrameAndKeysForEveryJoint) {
  FxCharacter character = ThreeJointCharacter();
  character.joints[2].children = {0, 7};  // back to the root, and to no joint
  character.joints[2].missingMotions = {0};
  FxJoint stray{4, 9, "Stray"};  // its parent is no joint
  character.joints.push_back(stray);
  const std::string text = Export(character);
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(TreeText(m_scene->mRootNode), "SCENL_ROOT(Root(Spine(Head)),Stray)");
  // The head's rest key stands in for its missing entry.
  const aiNodeAnim* head = m_scene->mAnimations[0]->mChannels[2];
  EXPECT_STREQ(head->mNodeName.C_Str(), "Head");
  EXPECT_EQ(head->mNumPositionKeys, 1u);
  EXPECT_EQ(m_scene->mAnimations[0]->mNumChannels, 4u);

  // Joints no tree reaches that head hierarchies of their own keep the
  // table's order, the first of the table too.
  FxCharacter tops = ThreeJointCharacter();
  tops.joints.insert(tops.joints.begin(), FxJoint{4, 9, "Stray"});
  tops.joints.push_back(FxJoint{5, 9, "Other"});
  Export(tops, "tops.x");
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(TreeText(m_scene->mRootNode), "SCENL_ROOT(Root(Spine(Head)),Stray,Other)");
}

TEST_F(XExportTest, AFaceOfTwoCornersIsLeftOutWithItsMaterialEntry) {
  FxCharacter character = ThreeJointCharacter();
  character.meshes[0].faces.insert(character.meshes[0].faces.begin() + 1, FxFace{{1, 3}, {}, 1});
  const std::string text = Export(character);
  EXPECT_TRUE(Has(text, "  2;\r\n  3;0,1,2;,\r\n  3;0,2,3;;\r\n"));
  EXPECT_TRUE(Has(text, "   2;\r\n   2;\r\n   0,\r\n   1;\r\n"));
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(FaceCount(m_scene), 2u);
}

// Worked by hand: each joint lists the vertices it weighs in vertex order,
// whatever order the weights come in; a vertex naming a joint in both slots
// counts once, with its first weight above 0; a weight of 0 and a joint the
// table does not have are written nowhere.
TEST_F(XExportTest, SkinWeightsListEachJointsVerticesOnceInVertexOrder) {
  FxCharacter character = ThreeJointCharacter();
  character.meshes[0].vertices = {{0, 0, 0, 2, 0.5f, 1, 0.5f},
                                  {1, 0, 0, 1, 1.0f},
                                  {1, 1, 0, 2, 0.0f, 2, 0.6f},
                                  {0, 1, 0, 0, 0.0f, 2, 1.0f},
                                  {2, 1, 0, 7, 1.0f},
                                  {3, 1, 0, 1, 0.25f, 1, 0.75f}};
  character.meshes[0].uvs.push_back({0.5f, 0.5f});
  character.meshes[0].uvs.push_back({0.5f, 1.0f});
  character.meshes[0].faces.push_back({{1, 4, 2}, {}, 0});
  character.meshes[0].faces.push_back({{4, 5, 2}, {}, 0});
  const std::string text = Export(character);
  EXPECT_FALSE(Has(text, "\"Root\";"));
  EXPECT_TRUE(Has(text, "   \"Spine\";\r\n   3;\r\n   0,\r\n   1,\r\n   5;\r\n   0.500000,\r\n   1.000000,\r\n   0.250000;\r\n"));
  EXPECT_TRUE(Has(text, "   \"Head\";\r\n   3;\r\n   0,\r\n   2,\r\n   3;\r\n   0.500000,\r\n   0.600000,\r\n   1.000000;\r\n"));
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(BoneWeights(m_scene).count("Head"), 1u);
}

// A character whose text is many times the pieces the file is written in:
// every vertex, face and weight reaches the reader.
TEST_F(XExportTest, AFileOfManyPiecesReachesTheReaderWhole) {
  FxCharacter character = ThreeJointCharacter();
  FxMesh& mesh = character.meshes[0];
  mesh.vertices.clear();
  mesh.uvs.clear();
  mesh.faces.clear();
  const int kQuads = 6000;
  for (int q = 0; q < kQuads; ++q) {
    for (int k = 0; k < 4; ++k) {
      const float x = static_cast<float>(q % 100) + (k == 1 || k == 2 ? 1.0f : 0.0f);
      const float y = static_cast<float>(q / 100) + (k >= 2 ? 1.0f : 0.0f);
      mesh.vertices.push_back({x, y, 0.0f, 1 + q % 2, 0.75f, 0, 0.25f});
      mesh.uvs.push_back({x / 100.0f, y / 60.0f});
    }
    mesh.faces.push_back({{4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3}, {}, q % 2});
  }
  const std::string text = Export(character);
  EXPECT_GT(text.size(), 8u * (1u << 16));
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(FaceCount(m_scene), static_cast<unsigned>(kQuads));
  const std::map<std::string, std::vector<float>> weights = BoneWeights(m_scene);
  ASSERT_EQ(weights.count("Root"), 1u);
  EXPECT_EQ(weights.at("Root").size(), VertexCount(m_scene));
  EXPECT_TRUE(Has(text, "\r\n}\r\n"));
  EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
}

TEST_F(XExportTest, AFileThatCannotBeWrittenFailsWithAMessageAndLeavesNothing) {
  CModalAnswers answers;
  CExportRecords records(ThreeJointCharacter());
  const std::string target = m_folder / "missing/out.x";
  EXPECT_EQ(RunExport(kXPlugin, records.Data(), target), 0);
  ASSERT_EQ(answers.messages.size(), 1u);
  EXPECT_EQ(answers.messages[0].caption, "エラー");
  EXPECT_NE(answers.messages[0].text.find(target), std::string::npos);
  EXPECT_TRUE(m_folder.Files().empty());

  // A disk that fills up: every write past the limit fails, the last piece's
  // included.
  const std::string full = m_folder / "full.x";
  const int result = testsupport::WithFileSizeLimit(64, [&] { return RunExport(kXPlugin, records.Data(), full); });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(answers.messages.size(), 2u);
  EXPECT_NE(answers.messages[1].text.find(full), std::string::npos);
  EXPECT_TRUE(m_folder.Files().empty());
}

// ---------------------------------------------------------------------------
// Names the user gave that the file holds under another, and rotations typed
// with another length than 1.

// A chain of joints under the head, named in order.
FxCharacter NamedChain(const std::vector<std::string>& names) {
  FxCharacter character = ThreeJointCharacter();
  character.joints[2].children = {3};
  for (size_t i = 0; i < names.size(); ++i) {
    const int id = static_cast<int>(i) + 3;
    FxJoint joint{id, id - 1, names[i]};
    if (i + 1 < names.size()) joint.children = {id + 1};
    character.joints.push_back(joint);
  }
  return character;
}

TEST_F(XExportTest, NamesTheFileCannotHoldAsTheyStandAreToldOnceWithWhatTheyBecame) {
  // "マ" is 0x83 0x7D: a reader going byte by byte ends the name at its
  // second byte, and the whole file is refused. A name beginning with '-'
  // would read as a number. "ズボン" holds "ボ" (0x83 0x7B).
  FxCharacter character = NamedChain({"マント", "-arm", "腕", "腕"});
  character.materials[0].name = "ズボン";
  character.motions[1].name = "待機 2";
  std::vector<MessageRecord> messages;
  const std::string text = Export(character, "out.x", &messages);
  ASSERT_NE(m_scene, nullptr);
  EXPECT_EQ(TreeText(m_scene->mRootNode), "SCENL_ROOT(Root(Spine(Head(_ント(_-arm(腕(腕_2)))))))");
  EXPECT_TRUE(Has(text, "{_ント}"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "エラー");
  EXPECT_EQ(messages[0].text,
            "名前に.Xファイルで使えない文字があるか、名前が重なっています\n次の名前を変えて出力しました"
            "\nジョイント: マント → _ント\nジョイント: -arm → _-arm\nジョイント: 腕 → 腕_2"
            "\nマテリアル: ズボン → ズ_ン\nモーション: 待機 2 → 待機_2");

  // Names that reach the file as they stand give no message.
  Export(ThreeJointCharacter(), "plain.x");
}

TEST_F(XExportTest, AKeyRotationOfAnotherLengthThan1TurnsWithoutScaling) {
  // (0.3, 0, 0, 1) as the key editor stores it: assimp must read the turn
  // (0.3, 0, 0, 1) / 1.044 and no scale; the homogeneous matrix alone gave
  // the scale 1.09 on every axis.
  FxCharacter character = ThreeJointCharacter();
  character.joints[1].keys[0] = {FxKey{0, {0.0f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f, 1.0f}}};
  Export(character);
  ASSERT_NE(m_scene, nullptr);
  const aiNodeAnim* spine = m_scene->mAnimations[0]->mChannels[1];
  ASSERT_STREQ(spine->mNodeName.C_Str(), "Spine");
  ASSERT_EQ(spine->mNumScalingKeys, 1u);
  const aiVector3D& scale = spine->mScalingKeys[0].mValue;
  for (const float k : {scale.x, scale.y, scale.z}) EXPECT_NEAR(k, 1.0f, 1e-5f);
  const aiQuaternion& q = spine->mRotationKeys[0].mValue;
  const float length = std::sqrt(1.09f);
  EXPECT_NEAR(std::abs(q.x), 0.3f / length, 1e-5f);
  EXPECT_NEAR(std::abs(q.w), 1.0f / length, 1e-5f);
  EXPECT_NEAR(q.y, 0.0f, 1e-6f);
  EXPECT_NEAR(q.z, 0.0f, 1e-6f);
}

}  // namespace
