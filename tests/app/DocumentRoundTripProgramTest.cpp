// Documents the program saved open again as they were. Generated characters
// (names at the edges of their fields in every name kind, no, one or several
// motions, textures beside the document, in a sibling and in a parent
// folder, under an absolute name and missing) are saved, saved elsewhere
// twice without reopening, moved with their folder and reopened, with the
// working folder at the document's folder and elsewhere; every file the
// program writes reads back without a word. Also the motion file commands
// with long names and with a file of no motions.

#include <random>

#include "DTUndo.h"
#include "FileDialogAnswers.h"
#include "JointFile.h"
#include "MotionFile.h"
#include "ObjectFile.h"
#include "ProgramTestSupport.h"
#include "TokenStream.h"
#include "vesk_text.h"

namespace {

// The program's paths are code page 932; the file system's are UTF-8.
std::filesystem::path Native(const std::string& cp932) { return vesk::text::Cp932ToUtf8(cp932); }

// A small picture at a code page 932 path, its folders made.
void WriteBmp(const std::string& path) {
  std::filesystem::create_directories(Native(path).parent_path());
  WriteSmallBmp(Native(path).string());
}

// A name of exactly n bytes that ends in a two-byte character whose second
// byte is a backslash (表).
std::string EdgeName(const std::string& head, size_t n) {
  std::string name = head;
  name.resize(n - 2, '_');
  return name + "表";
}

// Meshes large enough that the document's reading takes their lines many
// at once on several threads: three of 6,000 vertices each, locked and
// unlocked, bound to two joints with varied weights, with a texture
// coordinate for each vertex and a quad for each four.
void AddLargeMeshes(CVeskDoc* doc, unsigned seed) {
  std::mt19937 random(seed);
  auto value = [&] { return static_cast<float>(static_cast<int>(random() % 20001) - 10000) / 64.0f; };
  constexpr int kVertices = 6000;
  for (int i = 0; i < 3; ++i) {
    auto mesh = std::make_unique<CMEMesh>();
    mesh->m_txMeshName = ("大きな 部分 " + std::to_string(i)).c_str();
    mesh->m_aVertices.SetSize(kVertices);
    mesh->m_aTexUVs.SetSize(kVertices);
    for (int v = 0; v < kVertices; ++v) {
      ME_VERTEX& r = mesh->m_aVertices[v];
      for (float& c : r.POS) c = value();
      r.Lock = random() % 3 == 0;
      r.JIT[0] = static_cast<int>(random() % 4);
      r.JIT[1] = static_cast<int>(random() % 4);
      r.WEI[0] = static_cast<float>(random() % 65) / 64.0f;
      r.WEI[1] = 1.0f - r.WEI[0];
      mesh->m_aTexUVs[v].UV[0] = value();
      mesh->m_aTexUVs[v].UV[1] = value();
    }
    mesh->m_aFaces.SetSize(kVertices / 4);
    for (int f = 0; f < kVertices / 4; ++f) {
      mesh->m_aFaces[f].m_byVertex = 4;
      for (int k = 0; k < 4; ++k) mesh->m_aFaces[f].UVR[k] = mesh->m_aFaces[f].UTX[k] = 4 * f + k;
    }
    mesh->GetMaterials().SetSize(1);
    mesh->GetMaterials().SetAt(0, new CMEMaterial);
    mesh->SetMeshId(i);
    doc->GetMeshContainer()->AddMesh(mesh.release());
  }
  CMEJointContainer& joints = *doc->GetJointContainer();
  for (int j = 1; j <= 3; ++j) joints.AddJoint(j - 1, j);
}

const char kNotFound[] = "テクスチャピクチャーが見つかりません";
const char kNoMotions[] = "このファイルにはモーションがありません";

}  // namespace

class DocumentRoundTripProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    VeskSetFileDialogAnswer(&FileAnswers::Answer, &answers_);
    dialogAnswer_ = IDOK;
  }
  void Command(UINT id) {
    Main()->SendMessage(WM_COMMAND, id);
    VeskPumpMessages();
  }
  void Answer(UINT id, const std::string& path) {
    answers_.paths = {path};
    Command(id);
  }
  std::vector<std::string> Reopen(const std::string& path) {
    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(Docs().empty());
    boxes_.clear();
    EXPECT_NE(theApp.OpenDocumentFile(path.c_str()), nullptr) << path;
    VeskPumpMessages();
    return boxes_;
  }
  // The model as the document file holds it, written without any renaming.
  std::string ModelText(CVeskDoc* doc) {
    const std::string scratch = dir_ + "/model.txt";
    doc->GetJointContainer()->StoreWeightDllNames();
    {
      CMEVKOFile file;
      EXPECT_EQ(file.Open(scratch.c_str(), "wb"), 1);
      file.WriteHeader();
      file.WriteJoint(doc->GetJointContainer()->GetJointList());
      CMEMeshList& meshes = doc->GetMeshContainer()->GetMeshList();
      for (int i = 0; i < meshes.GetSize(); ++i) file.WriteMesh(*meshes.GetMesh(i));
      file.WriteMotionData(doc->GetJointContainer()->GetMotionDataList());
      file.WriteJointMotion(doc->GetJointContainer()->GetJointList());
    }
    return ReadFile(scratch);
  }
  // Whether each material of each mesh has its picture.
  std::vector<bool> Found(CVeskDoc* doc) {
    std::vector<bool> found;
    CMEMeshList& meshes = doc->GetMeshContainer()->GetMeshList();
    for (int i = 0; i < meshes.GetSize(); ++i)
      for (int m = 0; m < meshes.GetMesh(i)->GetMaterials().GetSize(); ++m)
        found.push_back(meshes.GetMesh(i)->GetMaterials()[m]->GetTextureImage() != nullptr);
    return found;
  }
  // The texture names of the first mesh.
  static std::vector<std::string> TextureNames(CVeskDoc* doc) {
    std::vector<std::string> names;
    CMEMesh* mesh = doc->GetMeshContainer()->GetMeshList().GetMesh(0);
    for (int m = 0; mesh && m < mesh->GetMaterials().GetSize(); ++m) names.push_back(mesh->GetMaterials()[m]->m_mtMaterial.TNM);
    return names;
  }
  // The damage or passed-over places the program's readers find in a joint
  // or motion file; empty for a sound file.
  template <class FILE, class READ>
  static std::string FaultsOf(const std::string& path, READ read) {
    FILE file;
    if (!file.OpenRead(path.c_str())) return "cannot open " + path;
    read(file);
    return std::string(file.GetDamage()) + (file.GetNoteCount() > 0 ? file.GetNote() : "");
  }
  static std::string FaultsOfVkj(const std::string& path) {
    CMEVKJJointArray joints;
    return FaultsOf<CMEVKJFile>(path, [&](CMEVKJFile& file) { file.ReadJoints(joints); });
  }
  static std::string FaultsOfVkm(const std::string& path) {
    CMEVKMContent content;
    return FaultsOf<CMEVKMFile>(path, [&](CMEVKMFile& file) { file.Read(content); });
  }

  // The character of one seed in the active document, its textures taken
  // from the folder: three joints, three meshes and three materials and
  // motions named 126, 127 and 128 bytes long (a motion's field holds 127),
  // each mesh with a texture of each kind of place.
  void Generate(unsigned seed, int motions, const std::string& folder) {
    std::mt19937 random(seed);
    CVeskDoc* doc = ActiveDoc();
    CMEJointContainer& joints = *doc->GetJointContainer();
    const size_t lengths[] = {126, 127, 128};
    for (int i = 0; i < motions; ++i) {
      const int id = joints.AddMotion(-1);
      const std::string name = EdgeName("motion" + std::to_string(i), lengths[i % 3]);
      std::memset(joints.GetMotionData(id)->NAME, 0, kMotionNameSize);
      MECopyName(joints.GetMotionData(id)->NAME, kMotionNameSize, name.c_str(), static_cast<int>(name.size()));
    }
    for (int j = 1; j <= 3; ++j) {
      joints.AddJoint(static_cast<int>(random() % static_cast<unsigned>(j)), j);
      joints.GetJoint(j)->SetName(EdgeName("joint" + std::to_string(j), lengths[j - 1]).c_str());
      CVector3::Set(joints.GetJoint(j)->OPOS, 0.0f, static_cast<float>(random() % 100) / 8.0f, 0.5f);
      for (int m = 0; m < motions; ++m) {
        ME_KEYFRAME* key = joints.GetKeyFrameList(j, m)->AddKeyFrame(static_cast<int>(random() % 60));
        key->POS[0] = static_cast<float>(random() % 16) / 4.0f;
      }
    }
    const std::string textures[] = {"tex\\beside.bmp", "..\\素材 画\\表地 赤.bmp", "..\\parent.bmp", absolute_,
                                    EdgeName("gone\\", 128)};
    for (int i = 0; i < 3; ++i) {
      auto mesh = std::make_unique<CMEMesh>();
      mesh->m_txMeshName = EdgeName("mesh" + std::to_string(i), lengths[i]).c_str();
      mesh->m_aVertices.SetSize(3);
      for (int v = 0; v < 3; ++v) {
        mesh->m_aVertices[v].POS[v % 2] = static_cast<float>(random() % 10 + 1);
        mesh->m_aVertices[v].WEI[0] = 1.0f;
        mesh->m_aVertices[v].JIT[0] = static_cast<int>(random() % 4);
      }
      mesh->m_aTexUVs.SetSize(3);
      mesh->m_aFaces.SetSize(1);
      mesh->m_aFaces[0].m_byVertex = 3;
      for (int k = 0; k < 3; ++k) mesh->m_aFaces[0].UVR[k] = mesh->m_aFaces[0].UTX[k] = k;
      mesh->GetMaterials().SetSize(5);
      for (int m = 0; m < 5; ++m) {
        auto* material = new CMEMaterial;
        ME_MATERIAL& r = material->m_mtMaterial;
        const std::string name = EdgeName("material" + std::to_string(m), lengths[(i + m) % 3]);
        MECopyName(r.MNM, sizeof(r.MNM), name.c_str(), static_cast<int>(name.size()));
        r.DEF[0] = r.DEF[3] = 1.0f;
        r.m_byTexture = 1;
        MECopyName(r.TNM, sizeof(r.TNM), textures[m].c_str(), static_cast<int>(textures[m].size()));
        mesh->GetMaterials().SetAt(m, material);
      }
      mesh->SetMeshId(i);
      doc->_LoadMesh_Texture(mesh.get(), folder.c_str());
      doc->GetMeshContainer()->AddMesh(mesh.release());
    }
    doc->GetComMode()->UpdateDocDatas(nullptr, UPDDOC_EDIT);
  }

  FileAnswers answers_;
  std::string absolute_;
};

// Where the working folder stands while the document is saved and opened.
enum class WorkingFolder {
  // At the document's folder, as a file manager's "open with" leaves it:
  // saved and opened by a name relative to it, saved elsewhere by a
  // relative name too, and only then moved away.
  kDocumentFolder,
  // At the document's folder for the first save and open, then elsewhere.
  kMovesAway,
  // Elsewhere; at the document's folder when it is opened at last.
  kElsewhere,
};

TEST_F(DocumentRoundTripProgramTest, SavedSavedElsewhereTwiceMovedAndReopenedAsItWas) {
  const struct {
    unsigned seed;
    int motions;
    WorkingFolder starts[2];
  } runs[] = {{11, 0, {WorkingFolder::kDocumentFolder, WorkingFolder::kElsewhere}},
              {29, 1, {WorkingFolder::kMovesAway, WorkingFolder::kDocumentFolder}},
              {47, 3, {WorkingFolder::kElsewhere, WorkingFolder::kMovesAway}}};
  ASSERT_TRUE(Start());
  Command(ID_FILE_CLOSE);
  const std::string work = dir_ + "/work", tree = dir_ + "/tree", moved = dir_ + "/moved";
  const std::string model = tree + "/モデル 一";
  absolute_ = dir_ + "/abs/abs.bmp";
  WriteBmp(absolute_);
  const std::string missing = EdgeName("gone\\", 128) + "\n" + kNotFound;
  // Placed mesh by mesh, each mesh's missing texture is told; an open tells
  // the one name once for the whole file.
  const std::vector<std::string> missingTold(3, missing);
  const std::vector<std::string> missingToldOnce{missing};
  // Per mesh: beside, sibling, parent, absolute, missing.
  const std::vector<bool> expected = {true, true, true, true, false, true, true, true, true, false,
                                      true, true, true, true, false};
  for (const auto& run : runs) {
    for (const WorkingFolder start : run.starts) {
      SCOPED_TRACE("seed " + std::to_string(run.seed) + ", start " + std::to_string(static_cast<int>(start)));
      WriteBmp(model + "/tex/beside.bmp");
      WriteBmp(tree + "/素材 画/表地 赤.bmp");
      WriteBmp(tree + "/parent.bmp");
      std::filesystem::create_directories(Native(tree + "/second/deep"));
      std::filesystem::create_directories(Native(tree + "/third"));
      const bool atModel = start != WorkingFolder::kElsewhere;
      SetCurrentDirectoryA(atModel ? model.c_str() : work.c_str());

      Command(ID_FILE_NEW);
      boxes_.clear();
      Generate(run.seed, run.motions, model);
      const std::string first = atModel ? std::string("モデル 一.vko") : model + "/モデル 一.vko";
      Answer(ID_FILE_SAVE, first);
      ASSERT_TRUE(std::filesystem::exists(Native(model + "/モデル 一.vko")));
      ASSERT_EQ(Found(ActiveDoc()), expected);
      EXPECT_EQ(boxes_, missingTold);
      EXPECT_EQ(Reopen(first), missingToldOnce);
      const std::string saved = ModelText(ActiveDoc());

      if (start == WorkingFolder::kMovesAway) SetCurrentDirectoryA(work.c_str());
      Answer(ID_FILE_SAVE_AS, start == WorkingFolder::kDocumentFolder ? std::string("../second/deep/doc.vko")
                                                              : tree + "/second/deep/doc.vko");
      // What the save remembers of the texture folder holds after the
      // working folder has moved.
      SetCurrentDirectoryA(work.c_str());
      Answer(ID_FILE_SAVE_AS, tree + "/third/doc.vko");
      Answer(ID_MENU_JOINTSAVE, tree + "/third/doc.vkj");
      Answer(ID_MENU_MOTIONSAVE, tree + "/third/doc.vkm");
      EXPECT_EQ(Found(ActiveDoc()), expected);
      EXPECT_FALSE(ActiveDoc()->IsModified());
      const std::string third = ModelText(ActiveDoc());
      Command(ID_FILE_CLOSE);

      // The folder moves as a whole; what lies outside it stays.
      std::filesystem::rename(Native(tree), Native(moved));
      SetCurrentDirectoryA(start == WorkingFolder::kElsewhere ? (moved + "/third").c_str() : work.c_str());
      for (const std::string& path : {moved + "/モデル 一/モデル 一.vko", moved + "/second/deep/doc.vko",
                                      moved + "/third/doc.vko"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Reopen(path), missingToldOnce);
        EXPECT_EQ(Found(ActiveDoc()), expected);
        if (path == moved + "/モデル 一/モデル 一.vko") {
          EXPECT_EQ(ModelText(ActiveDoc()), saved);
        }
      }
      EXPECT_EQ(ModelText(ActiveDoc()), third);
      // Saved twice elsewhere, each name finds its file from the third folder.
      const std::vector<std::string> names = {"../モデル 一/tex/beside.bmp", "../素材 画/表地 赤.bmp", "../parent.bmp",
                                              absolute_, EdgeName("gone\\", 128)};
      EXPECT_EQ(TextureNames(ActiveDoc()), names);
      EXPECT_EQ(FaultsOfVkj(moved + "/third/doc.vkj"), "");
      EXPECT_EQ(FaultsOfVkm(moved + "/third/doc.vkm"), "");

      Command(ID_FILE_CLOSE);
      SetCurrentDirectoryA(work.c_str());
      std::filesystem::remove_all(Native(moved));
    }
  }
}

// A character of thousands of vertices a mesh, saved into a folder whose
// name holds Japanese and blanks, reopens as it was by its whole name from
// another working folder and by its bare name from its own.
TEST_F(DocumentRoundTripProgramTest, ALargeCharacterReopensAsItWasFromAJapaneseFolder) {
  ASSERT_TRUE(Start());
  const std::string folder = dir_ + "/大きな 人形 フォルダ", work = dir_ + "/work";
  std::filesystem::create_directories(Native(folder));
  std::filesystem::create_directories(Native(work));
  AddLargeMeshes(ActiveDoc(), 3);
  const std::string path = folder + "/人形 一.vko";
  Answer(ID_FILE_SAVE, path);
  ASSERT_TRUE(std::filesystem::exists(Native(path)));
  const std::string saved = ModelText(ActiveDoc());
  SetCurrentDirectoryA(work.c_str());
  for (const std::string& name : {path, std::string("人形 一.vko")}) {
    SCOPED_TRACE(name);
    if (name != path) SetCurrentDirectoryA(folder.c_str());
    EXPECT_TRUE(Reopen(name).empty());
    EXPECT_EQ(ModelText(ActiveDoc()), saved);
  }
  SetCurrentDirectoryA(dir_.c_str());
}

// The same character named on the command line, as a file manager starts
// the program: a Japanese folder with blanks, the working folder elsewhere.
TEST_F(DocumentRoundTripProgramTest, ALargeCharacterOpensFromTheCommandLine) {
  const std::string folder = dir_ + "/大きな 人形 フォルダ", work = dir_ + "/work";
  std::filesystem::create_directories(Native(folder));
  std::filesystem::create_directories(Native(work));
  const std::string path = folder + "/人形 二.vko";
  std::string saved;
  {
    CVeskDoc source;
    AddLargeMeshes(&source, 5);
    ASSERT_TRUE(source.OnSaveDocument(path.c_str()));
    saved = ModelText(&source);
  }
  SetCurrentDirectoryA(work.c_str());
  ASSERT_TRUE(Start({Native(path).string()}));
  ASSERT_EQ(Docs().size(), 1u);
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
  EXPECT_EQ(ModelText(Docs()[0]), saved);
  SetCurrentDirectoryA(dir_.c_str());
}

// Motions added from a motion file keep names of up to 127 bytes whole and
// lose a two-byte character the field cannot hold whole; the document saved
// afterwards opens again with the same names and no message.
TEST_F(DocumentRoundTripProgramTest, LongMotionNamesFromAMotionFileAreCutBetweenCharacters) {
  const std::string names[] = {EdgeName("a", 126), EdgeName("b", 127), EdgeName("c", 128), EdgeName("d", 129)};
  const std::string kept[] = {names[0], names[1], names[2].substr(0, 126), names[3].substr(0, 127)};
  const std::string vkm = dir_ + "/long.vkm";
  {
    CMEVKMContent content;
    content.m_pMotionData->SetSize(4);
    content.m_pJointMotions->SetSize(1);
    content.m_pJointMotions->GetAt(0)->m_txJointName = "Root";
    content.m_pJointMotions->GetAt(0)->m_pMotionFrames->SetSize(4);
    for (int i = 0; i < 4; ++i) {
      content.m_pMotionData->GetAt(i)->m_iId = i;
      content.m_pMotionData->GetAt(i)->m_txName = names[i].c_str();
      content.m_pJointMotions->GetAt(0)->m_pMotionFrames->GetAt(i)->m_iMotionId = i;
    }
    CMEVKMFile file;
    ASSERT_EQ(file.Open(vkm.c_str(), "wt"), 1);
    file.WriteHeader();
    file.Write(content);
  }
  ASSERT_TRUE(Start());
  Answer(ID_MENU_MOTIONOPEN_ADD, vkm);
  EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
  CMEJointContainer* joints = ActiveDoc()->GetJointContainer();
  ASSERT_EQ(joints->GetMotionCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(joints->GetMotionData(i)->NAME), kept[i]) << i;

  const std::string saved = dir_ + "/long.vko";
  Answer(ID_FILE_SAVE, saved);
  EXPECT_TRUE(Reopen(saved).empty());
  joints = ActiveDoc()->GetJointContainer();
  ASSERT_EQ(joints->GetMotionCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(joints->GetMotionData(i)->NAME), kept[i]) << i;
}

// A document without motions writes a motion file of none: the add and the
// assign say that it holds none and change nothing; a count that disagrees
// with the entries is still refused.
TEST_F(DocumentRoundTripProgramTest, AMotionFileOfNoMotionsIsToldAndChangesNothing) {
  ASSERT_TRUE(Start());
  const std::string empty = dir_ + "/empty.vkm";
  Answer(ID_MENU_MOTIONSAVE, empty);
  ASSERT_TRUE(std::filesystem::exists(empty));
  EXPECT_NE(ReadFile(empty).find("T_MotionData 0 {"), std::string::npos);
  EXPECT_EQ(FaultsOfVkm(empty), "");

  // A document with motions keeps them, unmarked, and takes no undo step.
  CVeskDoc* doc = ActiveDoc();
  doc->GetJointContainer()->AddMotion(-1);
  doc->GetJointContainer()->AddMotion(-1);
  doc->GetJointContainer()->GetKeyFrameList(0, 1)->AddKeyFrame(5);
  const std::string before = ModelText(doc);
  for (const UINT command : {ID_MENU_MOTIONOPEN_ADD, ID_MENU_MOTIONOPEN_ASSEGN}) {
    SCOPED_TRACE(command);
    boxes_.clear();
    dialogs_.clear();
    Answer(command, empty);
    EXPECT_EQ(boxes_, std::vector<std::string>{empty + "\n" + kNoMotions});
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(ModelText(doc), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetDTUndo()->IsUndo());
  }

  // A file of one motion is added, the document's two giving way to it.
  const std::string one = dir_ + "/one.vkm";
  {
    CMEVKMContent content;
    content.m_pMotionData->SetSize(1);
    content.m_pMotionData->GetAt(0)->m_txName = "walk";
    content.m_pJointMotions->SetSize(1);
    content.m_pJointMotions->GetAt(0)->m_txJointName = "Root";
    CMEVKMFile file;
    ASSERT_EQ(file.Open(one.c_str(), "wt"), 1);
    file.WriteHeader();
    file.Write(content);
  }
  boxes_.clear();
  Answer(ID_MENU_MOTIONOPEN_ADD, one);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(doc->GetJointContainer()->GetMotionCount(), 1);
  EXPECT_STREQ(doc->GetJointContainer()->GetMotionData(0)->NAME, "walk");
  EXPECT_TRUE(doc->IsModified());

  // The count of one motion without its entry, and a count of none with one.
  std::string text = ReadFile(empty);
  const size_t at = text.find("T_MotionData 0 {");
  for (const char* changed : {"T_MotionData 1 {", "T_MotionData 0 { T_Motion { T_Id 0 ; }"}) {
    SCOPED_TRACE(changed);
    std::string damaged = text;
    damaged.replace(at, 16, changed);
    std::ofstream(dir_ + "/damaged.vkm", std::ios::binary) << damaged;
    boxes_.clear();
    Answer(ID_MENU_MOTIONOPEN_ADD, dir_ + "/damaged.vkm");
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].rfind("ファイルの読み込みに失敗しました", 0), 0u);
    EXPECT_EQ(boxes_[1], "ファイル入力に失敗しました");
    EXPECT_EQ(doc->GetJointContainer()->GetMotionCount(), 1);
  }
}

// A mesh that came without the folder its names were found from (made in
// the program, not read) has names that belong to the document's folder; a
// Save As elsewhere, after the working folder has moved, finds them from
// there.
TEST_F(DocumentRoundTripProgramTest, AMeshWithoutItsFolderTakesTheDocumentsFolder) {
  WriteBmp(dir_ + "/old/tex/skin.bmp");
  std::filesystem::create_directories(dir_ + "/new");
  SetCurrentDirectoryA(dir_.c_str());
  ASSERT_TRUE(Start());
  CVeskDoc* doc = ActiveDoc();
  auto mesh = std::make_unique<CMEMesh>();
  mesh->m_txMeshName = "made";
  mesh->GetMaterials().SetSize(1);
  auto* material = new CMEMaterial;
  material->m_mtMaterial.m_byTexture = 1;
  std::strcpy(material->m_mtMaterial.TNM, "tex\\skin.bmp");
  mesh->GetMaterials().SetAt(0, material);
  doc->GetMeshContainer()->AddMesh(mesh.release());
  Answer(ID_FILE_SAVE, "old/doc.vko");
  ASSERT_TRUE(std::filesystem::exists(dir_ + "/old/doc.vko"));
  SetCurrentDirectoryA((dir_ + "/work").c_str());
  Answer(ID_FILE_SAVE_AS, dir_ + "/new/doc.vko");
  EXPECT_EQ(TextureNames(doc), std::vector<std::string>{"../old/tex/skin.bmp"});
}
