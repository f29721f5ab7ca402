// Metasequoia import: objects of an .mqo file become meshes of the document,
// with the options, the object choice, one undo step, and every object whose
// faces cannot be built refused whole.
#include "DGImportOption.h"
#include "DGMeshSelectList.h"
#include "FileCommandTestSupport.h"
#include "FileIds.h"

namespace {

// The first line of each message: a refused object's message goes on with
// the file and the line of the fault.
std::vector<std::string> Heads(const std::vector<std::string>& boxes) {
  std::vector<std::string> heads;
  for (const std::string& box : boxes) heads.push_back(box.substr(0, box.find('\n')));
  return heads;
}

bool NamesItsPlace(const std::string& box, const std::string& path) {
  return box.find('\n') == std::string::npos ||
         (box.find("\n" + path + "\n") != std::string::npos && box.find(" 行目: ") != std::string::npos);
}

struct MqoObject {
  std::string name;
  std::vector<std::string> vertices;  // "x y z"
  std::vector<std::string> faces;     // face lines as the format writes them
};

std::string MakeMqo(const std::vector<std::string>& materials, const std::vector<MqoObject>& objects,
                    const std::string& header = "") {
  std::string text = "Metasequoia Document\nFormat Text Ver 1.0\n" + header + "\n";
  if (!materials.empty()) {
    text += "Material " + std::to_string(materials.size()) + " {\n";
    for (const std::string& m : materials) text += "\t" + m + "\n";
    text += "}\n";
  }
  for (const MqoObject& o : objects) {
    text += "Object \"" + o.name + "\" {\n\tvisible 15\n\tvertex " + std::to_string(o.vertices.size()) + " {\n";
    for (const std::string& v : o.vertices) text += "\t\t" + v + "\n";
    text += "\t}\n\tface " + std::to_string(o.faces.size()) + " {\n";
    for (const std::string& f : o.faces) text += "\t\t" + f + "\n";
    text += "\t}\n}\n";
  }
  return text + "Eof\n";
}

const std::vector<std::string> kThreeMaterials = {
    "\"a\" col(1.000 1.000 1.000 1.000) dif(1.000)",
    "\"b\" col(1.000 1.000 1.000 1.000) dif(1.000)",
    "\"c\" col(1.000 0.500 0.000 1.000) dif(0.800) amb(0.500) power(50.00) tex(\"skin.bmp\")",
};

const MqoObject kQuad = {"quad",
                         {"100 50 -10", "1 0 0", "1 1 0", "0 1 0"},
                         {"4 V(0 1 2 3) M(2) UV(0 0 1 0 1 1 0 1)"}};

// The text with the first occurrence of a piece replaced.
std::string Replace(std::string text, const std::string& piece, const std::string& by) {
  const size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  return text.replace(at, piece.size(), by);
}

// The text up to the end of the first occurrence of a piece.
std::string Cut(const std::string& text, const std::string& piece) {
  const size_t at = text.find(piece);
  EXPECT_NE(at, std::string::npos) << piece;
  return text.substr(0, at + piece.size());
}

// A face line of n corners on vertices 0 .. n - 1, with material 0.
std::string ManyCorners(int n) {
  std::string line = std::to_string(n) + " V(";
  for (int i = 0; i < n; ++i) line += (i ? " " : "") + std::to_string(i);
  return line + ") M(0)";
}

CMEMesh* OnlyMesh(CVeskDoc& doc) {
  CMEMeshList& meshes = doc.GetMeshContainer()->GetMeshList();
  return meshes.GetSize() == 1 ? CMEMeshList::GetAt(meshes.GetHeadPosition()) : nullptr;
}

}  // namespace

class ImportMqoTest : public FileCommandTest {
 protected:
  void SetUp() override {
    FileCommandTest::SetUp();
    CDGInportOption_MQO::ResetStoredValues();
  }
  void TearDown() override {
    CDGInportOption_MQO::ResetStoredValues();
    FileCommandTest::TearDown();
  }
  std::string Write(const std::string& text, const char* name = "model.mqo") {
    const std::string path = dir_ + "/" + name;
    WriteText(path, text);
    return path;
  }
};

TEST_F(ImportMqoTest, AQuadBecomesOneMeshWithCornersOfItsOwnScaledFlippedAndCounted) {
  const std::string path = Write(MakeMqo(kThreeMaterials, {kQuad}));
  onDialog_ = [](const VeskModalRequest& request) {
    Check(request.hwnd, IDC_INPORT_CHECK_FLIPY, true);
    return IDOK;
  };
  CVeskDoc doc;
  ASSERT_EQ(doc.LoadMesh(path.c_str()), 1);
  EXPECT_EQ(dialogs_, std::vector<std::string>{"インポートオプション"});
  CMEMesh* mesh = OnlyMesh(doc);
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->m_txMeshName.GetPtr(), "quad");
  EXPECT_STREQ(mesh->m_txFileName.GetPtr(), path.c_str());
  ASSERT_EQ(mesh->m_aVertices.GetSize(), 4);
  ASSERT_EQ(mesh->m_aTexUVs.GetSize(), 4);
  ASSERT_EQ(mesh->m_aFaces.GetSize(), 1);
  const ME_FACE& face = mesh->m_aFaces[0];
  EXPECT_EQ(face.m_byVertex, 4);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(face.UVR[j], j);
  EXPECT_EQ(face.MAT, 0);
  // Scale 0.02 with flip Y.
  const ME_VERTEX& v = mesh->m_aVertices[0];
  EXPECT_FLOAT_EQ(v.POS[0], 2.0f);
  EXPECT_FLOAT_EQ(v.POS[1], -1.0f);
  EXPECT_FLOAT_EQ(v.POS[2], -0.2f);
  EXPECT_EQ(v.JIT[0], 0);
  EXPECT_EQ(v.WEI[0], 1.0f);
  // Only the third material is used: one material with MID 2.
  ASSERT_EQ(mesh->GetMaterials().GetSize(), 1);
  const ME_MATERIAL& m = mesh->GetMaterials()[0]->m_mtMaterial;
  EXPECT_EQ(m.MID, 2);
  EXPECT_FLOAT_EQ(m.DEF[0], 0.8f);
  EXPECT_FLOAT_EQ(m.DEF[1], 0.8f * 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(m.AMB[3], 0.5f);
  EXPECT_FLOAT_EQ(m.POW, 0.5f);
  EXPECT_EQ(m.m_byTexture, 1);
  EXPECT_STREQ(m.TNM, "skin.bmp");

  // The options stay for the next import; undo takes the mesh away.
  CDGInportOption_MQO again;
  EXPECT_EQ(again.m_bFlipY, 1);
  EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 1);
  doc.OnEditUndo();
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 0);
}

TEST_F(ImportMqoTest, FaceFlipTakesTheFileCornersInReverse) {
  // Mesh corners take the file corners 0, 3, 2, 1 of a quad and 0, 2, 1 of a
  // triangle: corner 1 is the file's last corner, corner 2 the one before.
  const MqoObject triangle = {"tri", {"7 0 0", "0 8 0", "0 0 9"}, {"3 V(0 1 2) M(0) UV(0 0 1 0 0.5 1)"}};
  struct Case {
    MqoObject object;
    float corner0[3], corner1[3], corner2[3];
    float uv1[2];
  } cases[] = {
      {kQuad, {100.0f, 50.0f, -10.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f}},
      {triangle, {7.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 9.0f}, {0.0f, 8.0f, 0.0f}, {0.5f, 1.0f}},
  };
  onDialog_ = [](const VeskModalRequest& request) {
    Check(request.hwnd, IDC_INPORT_CHECK_FACEFLIP, true);
    SetText(request.hwnd, IDC_INPORT_EDIT_SCALE, "1");
    return IDOK;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object.name);
    const std::string path = Write(MakeMqo(kThreeMaterials, {c.object}));
    CVeskDoc doc;
    ASSERT_EQ(doc.LoadMesh(path.c_str()), 1);
    CMEMesh* mesh = OnlyMesh(doc);
    ASSERT_NE(mesh, nullptr);
    const ME_FACE& face = mesh->m_aFaces[0];
    for (int k = 0; k < 3; ++k) EXPECT_EQ(face.UVR[k], k);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(mesh->m_aVertices[face.UVR[0]].POS[i], c.corner0[i]) << i;
      EXPECT_FLOAT_EQ(mesh->m_aVertices[face.UVR[1]].POS[i], c.corner1[i]) << i;
      EXPECT_FLOAT_EQ(mesh->m_aVertices[face.UVR[2]].POS[i], c.corner2[i]) << i;
    }
    EXPECT_FLOAT_EQ(mesh->m_aTexUVs[face.UTX[1]].UV[0], c.uv1[0]);
    EXPECT_FLOAT_EQ(mesh->m_aTexUVs[face.UTX[1]].UV[1], c.uv1[1]);
  }
}

// An object of thousands of faces, triangles and quads mixed, is converted
// in parts: every face and every corner's records are still the ones the
// rule gives, the corners numbered on across the parts' borders.
TEST_F(ImportMqoTest, ALargeObjectsFacesAndCornersFollowTheRuleAcrossItsParts) {
  constexpr int kVertices = 50;
  constexpr int kFaces = 8500;
  MqoObject object{"large", {}, {}};
  for (int i = 0; i < kVertices; ++i)
    object.vertices.push_back(std::to_string(i) + " " + std::to_string(2 * i) + " " + std::to_string(-i));
  auto corners = [](int k) { return (k * 7 + k / 3) % 5 < 2 ? 3 : 4; };
  auto fileVertex = [](int k, int j) { return (k + 7 * j) % kVertices; };
  for (int k = 0; k < kFaces; ++k) {
    std::string v, uv;
    for (int j = 0; j < corners(k); ++j) {
      if (j > 0) {
        v += ' ';
        uv += ' ';
      }
      v += std::to_string(fileVertex(k, j));
      uv += std::to_string(j) + " " + std::to_string(k % 10);
    }
    object.faces.push_back(std::to_string(corners(k)) + " V(" + v + ") M(" + std::to_string(k % 3) + ") UV(" + uv + ")");
  }
  onDialog_ = [](const VeskModalRequest& request) {
    Check(request.hwnd, IDC_INPORT_CHECK_FACEFLIP, true);
    SetText(request.hwnd, IDC_INPORT_EDIT_SCALE, "1");
    return IDOK;
  };
  CVeskDoc doc;
  ASSERT_EQ(doc.LoadMesh(Write(MakeMqo(kThreeMaterials, {object})).c_str()), 1);
  CMEMesh* mesh = OnlyMesh(doc);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->m_aFaces.GetSize(), kFaces);
  int n = 0;
  for (int k = 0; k < kFaces; ++k) {
    SCOPED_TRACE(k);
    const ME_FACE& face = mesh->m_aFaces[k];
    const int count = corners(k);
    ASSERT_EQ(face.m_byVertex, count);
    EXPECT_EQ(face.ID, static_cast<WORD>(k));
    EXPECT_EQ(face.MAT, k % 3);
    for (int j = 0; j < count; ++j, ++n) {
      // Face flip: the file's corners 0, 2, 1 of a triangle, 0, 3, 2, 1 of a quad.
      const int corner = j == 0 ? 0 : count - j;
      ASSERT_EQ(face.UVR[j], n);
      ASSERT_EQ(face.UTX[j], n);
      const ME_VERTEX& v = mesh->m_aVertices[n];
      const int i = fileVertex(k, corner);
      EXPECT_EQ(v.ID, n);
      EXPECT_EQ(v.MID, mesh->GetMeshId());
      EXPECT_EQ(v.WEI[0], 1.0f);
      EXPECT_EQ(v.POS[0], static_cast<float>(i));
      EXPECT_EQ(v.POS[1], static_cast<float>(2 * i));
      EXPECT_EQ(v.POS[2], static_cast<float>(-i));
      EXPECT_EQ(mesh->m_aTexUVs[n].UV[0], static_cast<float>(corner));
      EXPECT_EQ(mesh->m_aTexUVs[n].UV[1], static_cast<float>(k % 10));
    }
  }
  EXPECT_EQ(mesh->m_aVertices.GetSize(), n);
  EXPECT_EQ(mesh->m_aTexUVs.GetSize(), n);
}

TEST_F(ImportMqoTest, TheChosenObjectsAreImportedAndAPentagonRefusesItsObjectOnly) {
  const MqoObject pentagon = {"penta", {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 2 0"}, {"5 V(0 1 2 3 4) M(0)"}};
  const MqoObject triangles = {"two", {"0 0 0", "1 0 0", "1 1 0", "0 1 0"}, {"3 V(0 1 2) M(1)", "3 V(0 2 3) M(1)"}};
  const std::string path = Write(MakeMqo(kThreeMaterials, {pentagon, triangles}));
  std::vector<std::string> names;
  onDialog_ = [&](const VeskModalRequest& request) -> INT_PTR {
    if (std::string(request.caption) == "メッシュリスト") {
      HWND list = ::GetDlgItem(request.hwnd, IDC_LIST_MESHSELECT);
      EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
      EXPECT_FALSE(GetListCheck(list, 0));
      SetListCheck(list, 0, true);
      SetListCheck(list, 1, true);
      EXPECT_NE(::GetDlgItem(request.hwnd, IDOK), nullptr);
      EXPECT_NE(::GetDlgItem(request.hwnd, IDCANCEL), nullptr);
      SavePicture(request.hwnd, "mesh_select");
    } else {
      SavePicture(request.hwnd, "import_option");
    }
    return IDOK;
  };
  CVeskDoc doc;
  CMEMesh* existing = formats_test::NewTriangle("old").release();
  existing->SetMeshId(0);
  doc.GetMeshContainer()->AddMesh(existing);
  ASSERT_EQ(doc.LoadMesh(path.c_str()), 1);
  EXPECT_EQ(Heads(boxes_), (std::vector<std::string>{"複数のオブジェクトが存在します",
                                                     "サポートする面を構成する頂点の数は３～４です。 penta"}));
  for (const std::string& box : boxes_) EXPECT_TRUE(NamesItsPlace(box, path)) << box;
  ASSERT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 2);
  CMEMesh* two = doc.GetMeshContainer()->GetMeshList().GetMesh(1);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->m_aVertices.GetSize(), 6);  // two triangles share no vertex
  doc.OnEditUndo();
  ASSERT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 1);
  EXPECT_NE(doc.GetMeshContainer()->GetMeshList().GetMesh(0), nullptr);

  // Cancel in the choice: nothing.
  onDialog_ = nullptr;
  dialogAnswer_ = IDCANCEL;
  EXPECT_EQ(doc.LoadMesh(path.c_str()), 0);
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 1);
}

TEST_F(ImportMqoTest, HostileFilesAreRefusedAndTheDocumentStaysUnchanged) {
  struct Case {
    const char* what;
    std::string text;
    const char* name;
    std::string message;  // empty: no message
  };
  const Case cases[] = {
      {"vertex out of range", MakeMqo(kThreeMaterials, {{"far", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 7) M(0)"}}}),
       "a.mqo", "面の頂点番号がオブジェクトの頂点の範囲を超えています far"},
      {"negative vertex", MakeMqo(kThreeMaterials, {{"neg", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 -1 2) M(0)"}}}),
       "a.mqo", "面の頂点番号がオブジェクトの頂点の範囲を超えています neg"},
      {"material out of range", MakeMqo(kThreeMaterials, {{"mat", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(3)"}}}),
       "a.mqo", "ファイル内に材質が存在しません mat"},
      {"face without material", MakeMqo(kThreeMaterials, {{"bare", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2)"}}}),
       "a.mqo", "ファイル内に材質が存在しません bare"},
      {"two corners", MakeMqo(kThreeMaterials, {{"line", {"0 0 0", "1 0 0"}, {"2 V(0 1) M(0)"}}}), "a.mqo",
       "サポートする面を構成する頂点の数は３～４です。 line"},
      {"negative vertex count",
       Replace(MakeMqo(kThreeMaterials, {{"neg3", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(0)"}}}), "vertex 3", "vertex -3"),
       "a.mqo", "オブジェクトのデータが壊れているか、途中で終わっています neg3"},
      {"huge face count",
       Replace(MakeMqo(kThreeMaterials, {{"huge", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(0)"}}}), "face 1", "face 2147483647"),
       "a.mqo", "オブジェクトのデータが壊れているか、途中で終わっています huge"},
      {"cut inside a face",
       Cut(MakeMqo(kThreeMaterials, {{"cut", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(0)"}}}), "3 V(0 1"), "a.mqo",
       "オブジェクトのデータが壊れているか、途中で終わっています cut"},
      {"cut before the object closes", Cut(MakeMqo(kThreeMaterials, {kQuad}), "UV(0 0 1 0 1 1 0 1)\n\t}\n"), "a.mqo",
       "オブジェクトのデータが壊れているか、途中で終わっています quad"},
      {"five corners", MakeMqo(kThreeMaterials, {{"five", {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 2 0"},
                                                  {"5 V(0 1 2 3 4) M(0) UV(0 0 1 0 1 1 0 1 0 2)"}}}),
       "a.mqo", "サポートする面を構成する頂点の数は３～４です。 five"},
      {"twenty-five corners", MakeMqo(kThreeMaterials, {{"many", std::vector<std::string>(25, "0 0 0"), {ManyCorners(25)}}}),
       "a.mqo", "サポートする面を構成する頂点の数は３～４です。 many"},
      {"material past a chunk shorter than its count",
       Replace(MakeMqo(kThreeMaterials, {{"short", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(3)"}}}), "Material 3",
               "Material 4"),
       "a.mqo", "ファイル内に材質が存在しません short"},
      {"no materials", MakeMqo({}, {kQuad}), "a.mqo", "ファイル内に材質が存在しません"},
      {"no objects", MakeMqo(kThreeMaterials, {}), "a.mqo", "ファイル内にオブジェクトが存在しません"},
      {"other extension", MakeMqo(kThreeMaterials, {kQuad}), "a.obj", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes_.clear();
    CVeskDoc doc;
    EXPECT_EQ(doc.LoadMesh(Write(c.text, c.name).c_str()), 0);
    EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 0);
    EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
    EXPECT_FALSE(doc.IsModified());
    if (c.message.empty()) {
      EXPECT_TRUE(boxes_.empty());
    } else {
      EXPECT_EQ(Heads(boxes_), std::vector<std::string>{c.message});
      for (const std::string& box : boxes_) EXPECT_TRUE(NamesItsPlace(box, dir_ + "/" + c.name)) << box;
    }
  }
  boxes_.clear();
  CVeskDoc doc;
  EXPECT_EQ(doc.LoadMesh((dir_ + "/missing.MqO").c_str()), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"メタセコイア(MQO)ファイルを開けません"});
}

// A file without materials or objects is named with its last line, where
// the chunk was looked for in vain, whatever way the file lost them.
TEST_F(ImportMqoTest, AFileWithoutMaterialsOrObjectsIsToldWithItsLastLine) {
  const std::string header = "Metasequoia Document\nFormat Text Ver 1.0\n";
  const std::string scene = "Scene {\n\tpos 0.0000 0.0000 1500.0000\n\tlookat 0.0000 0.0000 0.0000\n";
  const std::string materials = "Material 1 {\n\t\"a\" col(1 1 1 1) dif(1)\n}\n";
  const std::string noMaterials = "ファイル内に材質が存在しません";
  const std::string noObjects = "ファイル内にオブジェクトが存在しません";
  struct Case {
    const char* what;
    std::string text;
    const std::string& head;
  };
  const Case cases[] = {
      {"empty", "", noMaterials},
      {"header only", header, noMaterials},
      {"header without its line end", "Metasequoia Document\nFormat Text Ver 1.0", noMaterials},
      {"cut inside the scene", header + scene, noMaterials},
      {"no material in the chunk", header + scene + "}\nMaterial 0 {\n}\n", noMaterials},
      {"cut inside the materials", header + "Material 2 {\n\t\"a\" col(1 1 1 1) dif(1)\n", noObjects},
      {"cut after the materials", header + materials, noObjects},
      {"cut after the materials in CRLF", "Metasequoia Document\r\nFormat Text Ver 1.0\r\nMaterial 1 {\r\n"
                                          "\t\"a\" col(1 1 1 1) dif(1)\r\n}\r\n", noObjects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(c.text);
    // The line of the file's last byte, counted here by its line feeds.
    const size_t lines = 1 + std::count(c.text.begin(), c.text.end() - (c.text.empty() ? 0 : 1), '\n');
    boxes_.clear();
    CVeskDoc doc;
    EXPECT_EQ(doc.LoadMesh(path.c_str()), 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].substr(0, boxes_[0].find(" 行目")), c.head + "\n" + path + "\n" + std::to_string(lines));
  }
}

// Names of a UTF-8 file that code page 932 cannot hold are told at their
// lines as the file wrote them; a texture so named is not kept (it would
// name no file), a name that can be held is taken as it is.
TEST_F(ImportMqoTest, NamesAUtf8FileHoldsThatCannotBeHeldAreToldAtTheirLines) {
  const std::string cafe = "caf\xC3\xA9", body = "\xE8\x83\xB4", hangul = "\xED\x95\x9C";
  const std::string text = MakeMqo({"\"" + cafe + "\" col(1 1 1 1) dif(1) tex(\"" + cafe + ".bmp\")",
                                    "\"" + body + "\" col(1 1 1 1) dif(1) tex(\"" + body + ".bmp\") aplane(\"" + hangul + ".bmp\")"},
                                   {{hangul + "\xC3\xA9", {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(0)", "3 V(0 2 1) M(1)"}}},
                                   "CodePage utf8");
  const std::string path = Write(text);
  CVeskDoc doc;
  ASSERT_EQ(doc.LoadMesh(path.c_str()), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "ファイルの読めないところを読み飛ばしました。内容を確かめてください\n" + path +
                           "\n5 行目: 材質名 \"caf<U+00E9>\" にこのシステムで扱えない文字 <U+00E9> があるため、\"caf?\" "
                           "として読みました\nほかに 3 か所あります");
  CMEMesh* mesh = doc.GetMeshContainer()->GetMeshList().GetMesh(0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->m_txMeshName, "??");
  ASSERT_EQ(mesh->GetMaterials().GetSize(), 2);
  const ME_MATERIAL& unheld = mesh->GetMaterials()[0]->m_mtMaterial;
  const ME_MATERIAL& held = mesh->GetMaterials()[1]->m_mtMaterial;
  EXPECT_STREQ(unheld.MNM, "caf?");
  EXPECT_EQ(unheld.m_byTexture, 0);
  EXPECT_STREQ(unheld.TNM, "");
  EXPECT_STREQ(held.MNM, "胴");
  EXPECT_EQ(held.m_byTexture, 1);
  EXPECT_STREQ(held.TNM, "胴.bmp");

  // A stray word of such a file is shown in the user's characters.
  boxes_.clear();
  CVeskDoc again;
  EXPECT_EQ(again.LoadMesh(Write("Metasequoia Document\nFormat Text Ver 1.0\nCodePage utf8\nMesh" + body + "\xC3\xA9 {\n}\n",
                                 "stray.mqo").c_str()),
            0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("\n4 行目: \"Mesh胴<U+00E9>\" を読み飛ばしました"), std::string::npos) << boxes_[0];
}

// A name whose closing quote is lost swallows the objects behind it: the
// import names the object instead of adding an empty, hidden, nameless mesh.
TEST_F(ImportMqoTest, AnObjectNameWithoutItsClosingQuoteIsNamedAndAddsNothing) {
  std::vector<MqoObject> objects;
  for (int i = 1; i <= 6; ++i)
    objects.push_back({"obj" + std::to_string(i), {"0 0 0", "1 0 0", "1 1 0"}, {"3 V(0 1 2) M(0)"}});
  const std::string path = Write(Replace(MakeMqo(kThreeMaterials, objects), "\"obj1\"", "\"obj1"));
  CVeskDoc doc;
  EXPECT_EQ(doc.LoadMesh(path.c_str()), 0);
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 0);
  EXPECT_EQ(Heads(boxes_), std::vector<std::string>{"オブジェクトのデータが壊れているか、途中で終わっています obj1"});
  for (const std::string& box : boxes_) EXPECT_TRUE(NamesItsPlace(box, path)) << box;
  EXPECT_EQ(doc.GetDTUndo()->IsUndo(), 0);
}

TEST_F(ImportMqoTest, NamesOfAUtf8FileArriveInTheProgramsCodePage) {
  // "顔" in UTF-8 bytes; the program holds code page 932 text.
  const std::string utf8Name = "\xE9\xA1\x94";
  MqoObject face = kQuad;
  face.name = utf8Name;
  const std::string path = Write(MakeMqo(kThreeMaterials, {face}, "CodePage utf8"));
  CVeskDoc doc;
  ASSERT_EQ(doc.LoadMesh(path.c_str()), 1);
  ASSERT_NE(OnlyMesh(doc), nullptr);
  EXPECT_STREQ(OnlyMesh(doc)->m_txMeshName.GetPtr(), "顔");
}

// Lines ended by carriage returns alone ran the materials together, and the
// import said the file had no materials: it names the line ends instead.
TEST_F(ImportMqoTest, AFileOfCarriageReturnsAloneIsRefusedForItsLineEnds) {
  std::string crOnly;
  for (char c : MakeMqo(kThreeMaterials, {kQuad})) crOnly += c == '\n' ? '\r' : c;
  const std::string path = Write(crOnly);
  CVeskDoc doc;
  EXPECT_EQ(doc.LoadMesh(path.c_str()), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].rfind("ファイルの読み込みに失敗しました\n" + path + "\n1 行目: 行の終わりが CR (復帰) だけです", 0), 0u)
      << boxes_[0];
  EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 0);
}

// A vertex of nan or beyond a float refuses its object, naming the file and
// the line; the object beside it is imported. A word the format does not
// have is told once, after the import.
TEST_F(ImportMqoTest, NonFiniteVerticesRefuseTheirObjectWithTheLineAndUnknownWordsAreTold) {
  MqoObject bad = kQuad;
  bad.name = "bad";
  bad.vertices[2] = "1 1e400 0";
  MqoObject good = kQuad;
  good.name = "good";
  const std::string text = Replace(MakeMqo(kThreeMaterials, {bad, good}), "\tvisible 15\n", "\tvisible 15\n\tglitter 3\n");
  const std::string path = Write(text);
  onDialog_ = [&](const VeskModalRequest& request) -> INT_PTR {
    if (std::string(request.caption) == "メッシュリスト") {
      HWND list = ::GetDlgItem(request.hwnd, IDC_LIST_MESHSELECT);
      SetListCheck(list, 0, true);
      SetListCheck(list, 1, true);
    }
    return IDOK;
  };
  CVeskDoc doc;
  EXPECT_EQ(doc.LoadMesh(path.c_str()), 1);
  ASSERT_NE(OnlyMesh(doc), nullptr);
  EXPECT_STREQ(OnlyMesh(doc)->m_txMeshName.GetPtr(), "good");
  ASSERT_EQ(boxes_.size(), 3u);
  EXPECT_EQ(boxes_[0], "複数のオブジェクトが存在します");
  // The line of the vertex: the header's three lines, the material chunk's
  // five, the object's first three, the vertex's own.
  EXPECT_EQ(boxes_[1], "オブジェクトのデータが壊れているか、途中で終わっています bad\n" + path +
                           "\n15 行目: 数値 \"1e400\" が扱える範囲を超えています (nan、無限大、桁あふれ)");
  EXPECT_EQ(boxes_[2], "ファイルの読めないところを読み飛ばしました。内容を確かめてください\n" + path +
                           "\n11 行目: \"glitter\" を読み飛ばしました");
}

// A face may name the object's last vertex and no vertex past it; a refused
// face is named by its own line, wherever it stands among the faces.
TEST_F(ImportMqoTest, AFacesVerticesEndAtTheObjectsLastAndARefusalNamesThatFacesLine) {
  const std::vector<std::string> vertices = {"0 0 0", "1 0 0", "1 1 0", "0 1 0"};
  const std::string good = "3 V(0 1 2) M(0)";
  for (const int lastNamed : {3, 4}) {
    for (const size_t faulty : {size_t{0}, size_t{1}, size_t{2}}) {
      SCOPED_TRACE("vertex " + std::to_string(lastNamed) + " of 4 named by face " + std::to_string(faulty));
      std::vector<std::string> faces(3, good);
      faces[faulty] = "3 V(0 2 " + std::to_string(lastNamed) + ") M(0)";
      const std::string text = MakeMqo(kThreeMaterials, {{"edge", vertices, faces}});
      const std::string path = Write(text);
      boxes_.clear();
      CVeskDoc doc;
      const int loaded = doc.LoadMesh(path.c_str());
      if (lastNamed < 4) {
        EXPECT_EQ(loaded, 1) << "a face naming the last vertex is imported";
        ASSERT_NE(OnlyMesh(doc), nullptr);
        EXPECT_TRUE(boxes_.empty());
        continue;
      }
      EXPECT_EQ(loaded, 0) << "a face naming a vertex past the last is refused";
      EXPECT_EQ(doc.GetMeshContainer()->GetMeshList().GetSize(), 0);
      ASSERT_EQ(boxes_.size(), 1u);
      // The header's three lines, the material chunk's five, the object's
      // first two, its four vertices and their chunk's two, the face chunk's
      // opening: the faces begin on line 18.
      const std::string faceLine = std::to_string(18 + faulty) + " 行目: ";
      EXPECT_NE(boxes_[0].find("\n" + path + "\n" + faceLine), std::string::npos)
          << "the refusal names the faulty face's line, " << faceLine << ": " << boxes_[0];
    }
  }
}
