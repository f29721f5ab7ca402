// The QRL export plug-in, loaded from the "Export" folder and driven as the
// program drives it: golden files, the conversion's rules, the limits of the
// format, and what a cancel or a failed write leaves behind. Every file the
// tests write is read back and checked against the format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "FileSizeLimit.h"
#include "JointContainer.h"
#include "PluginTestSupport.h"
#include "QrlFileCheck.h"

using namespace plugintest;

namespace {

const int kPerMeshBox = 7000;

// Two meshes (a triangle with two-joint weights, a quad and a two-corner
// face), a plain and a textured "MAT_HIT" material, two joints and one
// motion whose second key turns, scales and moves the arm. The golden files
// in tests/data/plugins were written from this character by
// make_qrl_golden.py.
FxCharacter GoldenCharacter() {
  FxCharacter c;
  FxMaterial body;
  body.name = "body";
  body.diffuse[1] = 0.5f, body.diffuse[2] = 0.0f;
  FxMaterial floor;
  floor.name = "floor MAT_HIT";
  floor.diffuse[0] = 0.25f, floor.diffuse[1] = 0.25f, floor.diffuse[2] = 0.75f, floor.diffuse[3] = 0.5f;
  floor.texture = "stone.bmp";
  floor.textureFlag = true;
  c.materials = {body, floor};

  FxMesh tri;
  tri.name = "tri";
  tri.vertices = {{0, 0, 0, 0, 1.0f, 1, 0.0f}, {1, 0, 0, 1, 0.5f, 0, 0.5f}, {0, 1, 0, 1, 1.0f, 0, 0.0f}};
  tri.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
  tri.faces = {{{0, 1, 2}, {}, 0}};
  FxMesh quad;
  quad.name = "quad";
  quad.vertices = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
  quad.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  quad.faces = {{{0, 1, 2, 3}, {}, 1}, {{0, 1}, {}, 0}};
  c.meshes = {tri, quad};

  FxJoint root{0, -1, "Root"};
  root.children = {1};
  root.keys[3] = {FxKey{0}, FxKey{10}};
  FxJoint arm{1, 0, "Arm"};
  arm.pos[1] = 1.0f;
  arm.offset[1] = 1.0f;
  FxKey turned{20, {0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, {2.0f, 2.0f, 2.0f}};
  arm.keys[3] = {FxKey{0}, turned};
  c.joints = {root, arm};
  c.motions = {{3, "wave"}};
  return c;
}

// A character of one joint, one material and one triangle: the base the
// rule and limit tests change.
FxCharacter SmallCharacter() {
  FxCharacter c;
  FxMaterial material;
  material.name = "m";
  c.materials = {material};
  FxMesh mesh;
  mesh.name = "mesh";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  mesh.faces = {{{0, 1, 2}, {}, 0}};
  c.meshes = {mesh};
  c.joints = {FxJoint{0, -1, "Root"}};
  return c;
}

class QrlExportTest : public ::testing::Test {
 protected:
  // Every file left in the folder is a QRL file the plug-in wrote, unless
  // the test put it there itself; none is a leftover temporary file.
  void TearDown() override {
    for (const std::string& name : m_folder.Files()) {
      if (m_foreign.count(name) != 0) continue;
      SCOPED_TRACE("file " + name);
      EXPECT_EQ(name.find(".vesktmp"), std::string::npos);
      ReadQrl(ReadAll(m_folder / name));
    }
  }

  // Exports with the options dialog answered by OK (with the one-file-per-
  // mesh box clicked when bPerMesh); the export's result.
  int Export(FxCharacter character, const std::string& name, bool bPerMesh = false) {
    CModalAnswers answers(IDOK, bPerMesh ? kPerMeshBox : 0);
    CExportRecords records(character);
    const int result = RunExport(kQrlPlugin, records.Data(), m_folder / name);
    m_messages = answers.messages;
    return result;
  }

  // Exports one file and reads it back.
  QrlFileRead ExportAndRead(FxCharacter character) {
    EXPECT_EQ(Export(character, "out.qrl"), 1);
    return ReadQrl(ReadAll(m_folder / "out.qrl"));
  }

  // A file the test writes itself, which the plug-in must leave as it is.
  std::string Foreign(const std::string& name, const std::string& content) {
    m_foreign.insert(name);
    WriteAll(m_folder / name, content);
    return m_folder / name;
  }

  TempFolder m_folder;
  std::set<std::string> m_foreign;
  std::vector<MessageRecord> m_messages;
};

TEST(ExportPluginInfo, BothPlugInsDescribeThemselvesInTheirFields) {
  struct Case {
    const char* plugin;
    const char* description;
    const char* extension;
  };
  for (const Case& c : {Case{kQrlPlugin, "QRLファイル オブジェクト", "QRL"}, Case{kXPlugin, "Xファイル オブジェクト", "X"}}) {
    SCOPED_TRACE(c.plugin);
    CMEExportDll dll;
    ASSERT_EQ(dll.LoadExportDll(PluginPath(c.plugin).c_str()), 1);
    // The block holds junk where the plug-in writes: each text ends itself.
    EXPORT_DLL_INFO info;
    std::memset(&info, 'x', sizeof(info));
    info.iSize = sizeof(info);
    ASSERT_EQ(dll.FileExportInfo(&info), 1);
    EXPECT_EQ(info.iSize, 588);
    EXPECT_EQ(info.iVersion, 100);
    EXPECT_STREQ(info.szDescription, c.description);
    EXPECT_STREQ(info.szExtension, c.extension);
    EXPECT_STREQ(info.szAuthor, "Kavro");
    EXPECT_STREQ(info.szVersion, "1.00");
  }
}

TEST_F(QrlExportTest, OneFileForTheCharacterMatchesTheGoldenFile) {
  CModalAnswers answers(IDOK);
  answers.inspectDialog = [](HWND hDialog) {
    char text[256] = "";
    GetWindowTextA(hDialog, text, sizeof(text));
    EXPECT_STREQ(text, "QRLファイルオプション");
    GetDlgItemTextA(hDialog, kPerMeshBox, text, sizeof(text));
    EXPECT_STREQ(text, "メッシュ毎にファイルを出力");
    EXPECT_EQ(IsDlgButtonChecked(hDialog, kPerMeshBox), static_cast<UINT>(BST_UNCHECKED));
  };
  CExportRecords records(GoldenCharacter());
  ASSERT_EQ(RunExport(kQrlPlugin, records.Data(), m_folder / "hero.QRL"), 1);
  EXPECT_EQ(answers.dialogCaptions.size(), 1u);
  EXPECT_TRUE(answers.messages.empty());
  EXPECT_EQ(m_folder.Files(), std::vector<std::string>{"hero.QRL"});
  EXPECT_EQ(ReadAll(m_folder / "hero.QRL"), ReadAll(DataPath("single.qrl")));
}

TEST_F(QrlExportTest, OneFilePerMeshMatchesTheGoldenFilesAndTheBoxStartsClearedEachTime) {
  CMEExportDll dll;
  ASSERT_EQ(dll.LoadExportDll(PluginPath(kQrlPlugin).c_str()), 1);
  CExportRecords records(GoldenCharacter());
  {
    // The box is ticked with a real click before OK.
    CModalAnswers answers(IDOK, kPerMeshBox);
    ASSERT_EQ(dll.FileExport(records.Data(), (m_folder / "hero.QRL").c_str(), nullptr), 1);
    EXPECT_EQ(answers.dialogChecks, std::vector<int>{BST_CHECKED});
  }
  EXPECT_EQ(m_folder.Files(), (std::vector<std::string>{"hero_0.QRL", "hero_1.QRL"}));
  EXPECT_EQ(ReadAll(m_folder / "hero_0.QRL"), ReadAll(DataPath("per_mesh_0.qrl")));
  EXPECT_EQ(ReadAll(m_folder / "hero_1.QRL"), ReadAll(DataPath("per_mesh_1.qrl")));

  // Still loaded, the plug-in offers the box cleared again.
  CModalAnswers answers(IDOK);
  answers.inspectDialog = [](HWND hDialog) {
    EXPECT_EQ(IsDlgButtonChecked(hDialog, kPerMeshBox), static_cast<UINT>(BST_UNCHECKED));
  };
  ASSERT_EQ(dll.FileExport(records.Data(), (m_folder / "again.QRL").c_str(), nullptr), 1);
  EXPECT_EQ(ReadAll(m_folder / "again.QRL"), ReadAll(DataPath("single.qrl")));
}

TEST_F(QrlExportTest, MaterialRolesTakeTheLastKeywordAndNullBeatsRideBeatsHit) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> roles;  // of the face that uses each material
  };
  const Case cases[] = {
      {{"plain", "a MAT_RIDE", "b MAT_RIDE"}, {0, 0, 2}},
      {{"MAT_HIT and MAT_NULL"}, {3}},
      {{"MAT_RIDE MAT_HIT", "other"}, {2, 0}},
      {{"MAT_HIT", "MAT_RIDE", "MAT_NULL", "MAT_HIT again"}, {0, 2, 3, 1}},
      {{"mat_ride"}, {0}},      // case counts
      {{"ギAT_RIDE"}, {0}},     // "M" is the second byte of "ギ" here
      {{"ギMAT_HIT"}, {1}},     // a keyword right after a double-byte character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    FxCharacter character = SmallCharacter();
    character.materials.clear();
    character.meshes[0].faces.clear();
    for (size_t i = 0; i < c.names.size(); ++i) {
      FxMaterial material;
      material.name = c.names[i];
      character.materials.push_back(material);
      character.meshes[0].faces.push_back({{0, 1, 2}, {}, static_cast<int>(i)});
    }
    const QrlFileRead file = ExportAndRead(character);
    ASSERT_EQ(file.faces.size(), c.roles.size());
    for (size_t i = 0; i < c.roles.size(); ++i) EXPECT_EQ(file.faces[i].role, c.roles[i]) << "material " << i;
  }
}

// A name that ends in the first byte of a double-byte character: the search
// stops at its end, whatever the field holds after it.
TEST_F(QrlExportTest, AKeywordPastTheEndOfANameGivesNoRole) {
  CModalAnswers answers(IDOK);
  CExportRecords records(SmallCharacter());
  std::memcpy(GetExportElements<EXPORT_MATERIAL>(records.Data()->m_pdtMaterialArray)[0].m_szName, "m\x83\0MAT_NULL", 11);
  ASSERT_EQ(RunExport(kQrlPlugin, records.Data(), m_folder / "out.qrl"), 1);
  EXPECT_EQ(ReadQrl(ReadAll(m_folder / "out.qrl")).faces.at(0).role, 0);
}

TEST_F(QrlExportTest, ColoursAreTruncatedAndHeldToTheByteRange) {
  FxCharacter character = SmallCharacter();
  FxMaterial odd;
  odd.diffuse[0] = -0.5f, odd.diffuse[1] = 2.0f, odd.diffuse[2] = std::numeric_limits<float>::quiet_NaN();
  odd.diffuse[3] = 0.999f;
  character.materials[0].diffuse[1] = 0.5f, character.materials[0].diffuse[2] = 0.0f;
  character.materials.push_back(odd);
  const QrlFileRead file = ExportAndRead(character);
  ASSERT_EQ(file.materials.size(), 2u);
  EXPECT_EQ(std::vector<int>(file.materials[0].color, file.materials[0].color + 4), (std::vector<int>{255, 127, 0, 255}));
  EXPECT_EQ(std::vector<int>(file.materials[1].color, file.materials[1].color + 4), (std::vector<int>{0, 255, 0, 254}));
}

TEST_F(QrlExportTest, JointNamesLongerThan20BytesAreCutBetweenCharactersApartWithOneMessageNamingThem) {
  const std::string twenty(20, 'j');
  const std::string tenWide = "あいうえおかきくけこ";  // 20 bytes
  struct Case {
    std::string name;
    std::string written;
  };
  // A cut that would be another joint's name is cut shorter for "_2", "_3",
  // ...; names that fit keep theirs, whichever joint comes first.
  const std::vector<Case> cases = {
      {twenty + "k", std::string(18, 'j') + "_2"},
      {twenty, twenty},
      {twenty + "l", std::string(18, 'j') + "_3"},
      {tenWide, tenWide},
      {tenWide + "さ", "あいうえおかきくけ_2"},
      {"j" + tenWide, "j" + std::string("あいうえおかきくけ")},  // no half of "こ"
      {"j" + tenWide + "x", "jあいうえおかきく_2"},  // cut for the suffix to 17 bytes: no half of "け"
  };
  for (const bool bPerMesh : {false, true}) {
    SCOPED_TRACE(bPerMesh ? "one file per mesh" : "one file");
    FxCharacter character = SmallCharacter();
    character.meshes.push_back(character.meshes[0]);
    character.joints.clear();
    for (size_t i = 0; i < cases.size(); ++i) {
      FxJoint joint{static_cast<int>(i), static_cast<int>(i) - 1, cases[i].name};
      if (i + 1 < cases.size()) joint.children = {static_cast<int>(i) + 1};
      character.joints.push_back(joint);
    }
    ASSERT_EQ(Export(character, "named.qrl", bPerMesh), 1);
    const std::vector<std::string> files =
        bPerMesh ? std::vector<std::string>{"named_0.qrl", "named_1.qrl"} : std::vector<std::string>{"named.qrl"};
    for (const std::string& file : files) {
      const QrlFileRead read = ReadQrl(ReadAll(m_folder / file));
      ASSERT_EQ(read.joints.size(), cases.size());
      for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(read.joints[i].name, cases[i].written) << i;
    }
    // One message for the whole export, naming exactly the joints cut and
    // what each became.
    ASSERT_EQ(m_messages.size(), 1u);
    const std::string& text = m_messages[0].text;
    EXPECT_EQ(text.rfind("ジョイント名が20文字を超えています\n次のジョイント名は20文字までに切り詰めて出力しました\n", 0), 0u);
    std::vector<std::string> named, cut;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const std::string label = "ジョイント: ";
      if (line.compare(0, label.size(), label) == 0) named.push_back(line.substr(label.size()));
    }
    for (const Case& c : cases) {
      if (c.name != c.written) cut.push_back(c.name + " → " + c.written);
    }
    EXPECT_EQ(named, cut);
    for (const std::string& file : files) std::filesystem::remove(m_folder / file);
  }
}

TEST_F(QrlExportTest, KeyMatrixIsThePosingFrameOfTheKey) {
  // The model poses a joint at (1, 2, 3) from its parent's origin with a
  // turn that is no multiple of a quarter and an uneven scale.
  CMEJointContainer joints;
  joints.Init();
  const int child = joints.AddJoint(0, -1);
  joints.GetJoint(child)->OPOS = {0.0f, 10.0f, 0.0f};
  const int motion = joints.AddMotion(-1);
  CQuaternion turn;
  CQuaternion::FromAxisAngle(turn, CVector3{1.0f, 2.0f, 0.5f}, 0.7f);
  ME_KEYFRAME* pKey = joints.GetKeyFrameList(child, motion)->AddKeyFrame(0);
  const float pos[3] = {1.0f, 2.0f, 3.0f}, rot[4] = {turn.x, turn.y, turn.z, turn.w}, scale[3] = {1.5f, 0.5f, 2.0f};
  std::copy(pos, pos + 3, pKey->POS);
  std::copy(rot, rot + 4, pKey->QROT);
  std::copy(scale, scale + 3, pKey->SCA);
  CMEJointAbsoluteArray pose;
  joints.CalcPose(pose, motion, 0);
  const CMatrix4& expected = pose.GetJointAbsolute(child)->TRS;

  FxCharacter character = SmallCharacter();
  character.joints[0].children = {1};
  FxJoint joint{1, 0, "Turned"};
  joint.pos[1] = joint.offset[1] = 10.0f;
  FxKey key{0};
  std::copy(pos, pos + 3, key.pos);
  std::copy(rot, rot + 4, key.rot);
  std::copy(scale, scale + 3, key.scale);
  joint.keys[0] = {key};
  character.joints.push_back(joint);
  character.motions = {{0, "turn"}};
  const QrlFileRead file = ExportAndRead(character);
  const QrlKeyRead& written = file.motions.at(0).tracks.at(1).keys.at(0);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(written.matrix[i], expected.m[i], 1e-5f) << "element " << i;
}

TEST_F(QrlExportTest, MotionLengthIsTheLastKeyFrameAndJointsWithoutKeysHaveEmptyTracks) {
  FxCharacter character = SmallCharacter();
  character.joints[0].children = {1};
  FxJoint second{1, 0, "Second"};
  second.keys[1] = {FxKey{0}, FxKey{30}, FxKey{120}};
  second.missingMotions = {2};  // damaged records: no entry for motion 2
  character.joints.push_back(second);
  character.motions = {{1, "long"}, {2, "empty"}};
  const QrlFileRead file = ExportAndRead(character);
  ASSERT_EQ(file.motions.size(), 2u);
  EXPECT_EQ(file.motions[0].name, "long");
  EXPECT_EQ(file.motions[0].length, 120);
  EXPECT_EQ(file.motions[0].tracks.at(1).keys.size(), 3u);
  EXPECT_EQ(file.motions[1].length, 0);
  for (const QrlTrackRead& track : file.motions[1].tracks) EXPECT_TRUE(track.keys.empty());
}

TEST_F(QrlExportTest, LongTextsAreCutBetweenCharactersInsideTheirFields) {
  FxCharacter character = SmallCharacter();
  character.motions = {{0, std::string(30, 'm') + "あい"}};  // 34 bytes: the 31st byte starts "あ"
  character.meshes[0].name = std::string(28, 'n') + "あ";     // 30 bytes
  character.materials[0].texture = std::string(62, 't') + "あ";  // 64 bytes with a flag of 0: not written
  CModalAnswers answers(IDOK, kPerMeshBox);
  CExportRecords records(character);
  ASSERT_EQ(RunExport(kQrlPlugin, records.Data(), m_folder / "cut.qrl"), 1);
  const QrlFileRead file = ReadQrl(ReadAll(m_folder / "cut_0.qrl"));
  EXPECT_EQ(file.motions.at(0).name, std::string(30, 'm'));
  EXPECT_EQ(file.meshName, std::string(28, 'n'));
  EXPECT_EQ(file.materials.at(0).textureName, "");
}

TEST_F(QrlExportTest, PerMeshFileNamesComeFromFolderStemAndExtension) {
  struct Case {
    std::string folder, target;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"a", "a/hero.QRL", {"a/hero_0.QRL", "a/hero_1.QRL"}},
      {"b", "b/hero", {"b/hero_0", "b/hero_1"}},
      {"c.d", "c.d/hero", {"c.d/hero_0", "c.d/hero_1"}},
      {"e", "e/hero.tar.QRL", {"e/hero.tar_0.QRL", "e/hero.tar_1.QRL"}},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::filesystem::create_directory(m_folder.Path() / c.folder);
    EXPECT_EQ(Export(GoldenCharacter(), c.target, true), 1);
    expected.insert(expected.end(), c.files.begin(), c.files.end());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(m_folder.Files(), expected);

  // A folder name whose second bytes are '\' in code page 932 ("ソ表").
  std::filesystem::create_directory(m_folder.Path() / std::filesystem::path(u8"ソ表"));
  EXPECT_EQ(Export(GoldenCharacter(), "ソ表/hero.QRL", true), 1);
  EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / std::filesystem::path(u8"ソ表/hero_1.QRL")));
}

TEST_F(QrlExportTest, CharactersPastALimitOfTheFormatAreRefusedBeforeAnythingIsWritten) {
  // The options dialog's own label for one file per mesh, which a refusal
  // of one file names where that way writes the character.
  std::string perMeshLabel;
  {
    CModalAnswers answers(IDCANCEL);
    answers.inspectDialog = [&](HWND hDialog) {
      char szLabel[256] = {};
      GetDlgItemTextA(hDialog, kPerMeshBox, szLabel, sizeof(szLabel));
      perMeshLabel = szLabel;
    };
    CExportRecords records(SmallCharacter());
    EXPECT_EQ(RunExport(kQrlPlugin, records.Data(), m_folder / "label.qrl"), 0);
  }
  ASSERT_FALSE(perMeshLabel.empty());
  struct Case {
    const char* limit;        // the message's first line
    const char* item;         // what the message must also name, or ""
    bool perMesh;
    std::function<void(FxCharacter&)> change;
    bool perMeshWrites = false;  // the message points to one file per mesh
  };
  const FxMaterial plain;
  const Case cases[] = {
      {"マテリアルが255個を超えています", "", false,
       [&](FxCharacter& c) { c.materials.assign(256, plain); }},
      {"ジョイントが255個を超えています", "", false,
       [](FxCharacter& c) {
         for (int id = 1; id <= 255; ++id) c.joints.push_back(FxJoint{id, 0, std::string("j").append(std::to_string(id))});
       }},
      {"モーションが255個を超えています", "", false,
       [](FxCharacter& c) {
         for (int id = 0; id < 256; ++id) c.motions.push_back({id, "m"});
       }},
      {"頂点が65535個を超えています", "", false,
       [](FxCharacter& c) {
         // Past 65 535 in all, though each mesh alone fits (the first just).
         c.meshes.push_back(c.meshes[0]);
         c.meshes[0].vertices.resize(65535, FxVertex{0, 0, 0});
       },
       true},
      {"UVが65535個を超えています", "", false,
       [](FxCharacter& c) {
         c.meshes.push_back(c.meshes[0]);
         c.meshes[0].uvs.resize(65535, {0.0f, 0.0f});
         c.meshes[1].uvs.resize(1, {0.0f, 0.0f});
       },
       true},
      {"面が65535個を超えています", "", false,
       [](FxCharacter& c) {
         c.meshes.push_back(c.meshes[0]);
         c.meshes[1].faces.resize(65535, c.meshes[0].faces[0]);
       },
       true},
      // One mesh alone past a limit: one file per mesh cannot write it either.
      {"頂点が65535個を超えています", "", false,
       [](FxCharacter& c) {
         c.meshes.push_back(c.meshes[0]);
         c.meshes[1].vertices.resize(65536, FxVertex{0, 0, 0});
       }},
      {"頂点が65535個を超えています", "big", true,
       [](FxCharacter& c) {
         c.meshes[0].name = "big";
         c.meshes[0].vertices.resize(65536, FxVertex{0, 0, 0});
       }},
      {"UVが65535個を超えています", "", false,
       [](FxCharacter& c) { c.meshes[0].uvs.resize(65536, {0.0f, 0.0f}); }},
      {"面が65535個を超えています", "", false,
       [](FxCharacter& c) { c.meshes[0].faces.resize(65536, c.meshes[0].faces[0]); }},
      {"テクスチャファイル名が63文字を超えています", "tex", false,
       [](FxCharacter& c) {
         c.materials[0].name = "tex";
         c.materials[0].texture = std::string(64, 't');
         c.materials[0].textureFlag = true;
       }},
      {"子ジョイントが10個を超えています", "Root", false,
       [](FxCharacter& c) {
         for (int id = 1; id <= 11; ++id) {
           c.joints[0].children.push_back(id);
           c.joints.push_back(FxJoint{id, 0, "c"});
         }
       }},
      {"キーのフレーム番号が0から65535の範囲外です", "Root", false,
       [](FxCharacter& c) {
         c.motions = {{0, "walk"}};
         c.joints[0].keys[0] = {FxKey{0}, FxKey{65536}};
       }},
      {"キーのフレーム番号が0から65535の範囲外です", "Root", false,
       [](FxCharacter& c) {
         c.motions = {{0, "walk"}};
         c.joints[0].keys[0] = {FxKey{-1}, FxKey{0}};
       }},
      {"キーが65535個を超えています", "walk", false,
       [](FxCharacter& c) {
         c.motions = {{0, "walk"}};
         c.joints[0].keys[0].resize(65536, FxKey{0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    FxCharacter character = SmallCharacter();
    c.change(character);
    const std::string target = Foreign("big.qrl", "old");
    EXPECT_EQ(Export(character, "big.qrl", c.perMesh), 0);
    EXPECT_EQ(m_folder.Files(), std::vector<std::string>{"big.qrl"});
    EXPECT_EQ(ReadAll(target), "old");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, "エラー");
    EXPECT_EQ(m_messages[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(m_messages[0].text.rfind(c.limit, 0), 0u) << m_messages[0].text;
    if (*c.item == '\0' && !c.perMeshWrites) {
      EXPECT_EQ(m_messages[0].text, c.limit);
    }
    EXPECT_NE(m_messages[0].text.find(c.item), std::string::npos) << m_messages[0].text;
    EXPECT_EQ(m_messages[0].text.find("「" + perMeshLabel + "」") != std::string::npos, c.perMeshWrites)
        << m_messages[0].text;
  }
}

TEST_F(QrlExportTest, LimitsThemselvesStillFit) {
  FxCharacter character = SmallCharacter();
  character.materials[0].texture = std::string(63, 't');
  character.materials[0].textureFlag = true;
  for (int id = 1; id <= 10; ++id) {
    character.joints[0].children.push_back(id);
    character.joints.push_back(FxJoint{id, 0, "c"});
  }
  character.motions = {{0, "walk"}};
  character.joints[0].keys[0] = {FxKey{0}, FxKey{65535}};
  // 65 535 vertices, UVs and faces in one file, from two meshes.
  character.meshes.push_back(character.meshes[0]);
  character.meshes[0].vertices.resize(32768, FxVertex{0, 0, 0});
  character.meshes[1].vertices.resize(32767, FxVertex{0, 0, 0});
  character.meshes[0].uvs.resize(32768, {0.0f, 0.0f});
  character.meshes[1].uvs.resize(32767, {0.0f, 0.0f});
  character.meshes[0].faces.resize(32768, character.meshes[0].faces[0]);
  character.meshes[1].faces.resize(32767, character.meshes[0].faces[0]);
  const QrlFileRead file = ExportAndRead(character);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(file.vertexCount, 65535);
  EXPECT_EQ(file.uvCount, 65535);
  EXPECT_EQ(file.faceCount, 65535);
  EXPECT_EQ(file.materials.at(0).textureName, std::string(63, 't'));
  EXPECT_EQ(std::vector<int>(file.joints.at(0).children, file.joints.at(0).children + 10),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(file.motions.at(0).length, 65535);
}

TEST_F(QrlExportTest, CancelWritesNothing) {
  const std::string target = Foreign("kept.qrl", "old");
  CModalAnswers answers(IDCANCEL);
  CExportRecords records(GoldenCharacter());
  EXPECT_EQ(RunExport(kQrlPlugin, records.Data(), target), 0);
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(m_folder.Files(), std::vector<std::string>{"kept.qrl"});
  EXPECT_TRUE(answers.messages.empty());
}

TEST_F(QrlExportTest, FilesThatCannotBeWrittenFailWithAMessageOwnedByTheOwnerAndLeaveNothing) {
  HWND hOwner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hOwner, nullptr);
  // A folder that does not exist; a target that is a folder (written, then
  // not put in place); one file per mesh where only the second target is a
  // folder.
  std::filesystem::create_directory(m_folder.Path() / "taken.qrl");
  std::filesystem::create_directory(m_folder.Path() / "per_1.qrl");
  struct Case {
    std::string target;
    bool perMesh;
    std::string named;
  };
  for (const Case& c : {Case{"missing/out.qrl", false, "missing/out.qrl"}, Case{"taken.qrl", false, "taken.qrl"},
                        Case{"per.qrl", true, "per_1.qrl"}}) {
    SCOPED_TRACE(c.target);
    CModalAnswers answers(IDOK, c.perMesh ? kPerMeshBox : 0);
    CExportRecords records(GoldenCharacter());
    EXPECT_EQ(RunExport(kQrlPlugin, records.Data(), m_folder / c.target, hOwner), 0);
    EXPECT_EQ(answers.dialogChecks, c.perMesh ? std::vector<int>{BST_CHECKED} : std::vector<int>{});
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].owner, hOwner);
    EXPECT_EQ(answers.messages[0].text.rfind("ファイルを書き込めませんでした", 0), 0u);
    EXPECT_NE(answers.messages[0].text.find(c.named), std::string::npos);
  }
  // A disk that fills up: the whole file fits the stream's buffer, so the
  // write fails only when the file is closed.
  {
    CModalAnswers answers(IDOK);
    CExportRecords records(GoldenCharacter());
    const int result = testsupport::WithFileSizeLimit(
        64, [&] { return RunExport(kQrlPlugin, records.Data(), m_folder / "full.qrl", hOwner); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].text.find("full.qrl"), std::string::npos);
  }
  // The second target of the last case is refused before any file is put in
  // place.
  EXPECT_TRUE(m_folder.Files().empty());
  DestroyWindow(hOwner);
}

}  // namespace
