// The meshes of a document read on the model's workers once the block index
// has bounded them: each mesh, the fault that refuses one and the places
// passed over must be what one reader going from mesh to mesh gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FormatsTestUtil.h"
#include "Mesh.h"
#include "ObjectFile.h"
#include "VkoMeshBlocks.h"

using formats_test::WriteTemp;

namespace {

// A mesh of `vertices` vertex lines, two at each position; `extra` goes just before its texture
// coordinates (a stray word, a damaged count).
std::string MeshText(int n, int vertices, const std::string& extra = "", const std::string& count = "") {
  std::string text = "Mesh \"m" + std::to_string(n) + "\" {\n\tVertexes " +
                     (count.empty() ? std::to_string(vertices) : count) + " {\n";
  for (int i = 0; i < vertices; ++i)
    text += "\t\t Vec (" + std::to_string(i / 2) + ".000000 0.000000 0.000000) UnLock Joint 2 (0 1.000000) (0 0.000000) ; \n";
  return text + "\t}\n" + extra + "\tTextureUV 0 {\n\t}\n\tFace 0 {\n\t}\n\tMaterial 0 {\n\t}\n}\n";
}

struct Reading {
  std::string damage, note;
  int notes = 0;
  std::vector<int> vertices;  // of each mesh taken, up to the first refused
  std::vector<int> links;     // every vertex's MVI, mesh after mesh
};

void AddLinks(Reading& r, const CMEMesh& mesh) {
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) r.links.push_back(mesh.m_aVertices[i].MVI);
}

// One reader, mesh after mesh, up to the first refused: the reference.
Reading ReadOneAfterAnother(const std::string& path) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  Reading r;
  for (int n = 0; n < file.GetMeshCount(); ++n) {
    CMEMesh mesh;
    if (!file.ReadMesh(mesh, n, n) || file.IsDamaged()) break;
    r.vertices.push_back(mesh.m_aVertices.GetSize());
    mesh.LinkSamePositionVertices();
    AddLinks(r, mesh);
  }
  r.damage = file.GetDamage();
  r.note = file.GetNote();
  r.notes = file.GetNoteCount();
  return r;
}

Reading ReadOnWorkers(const std::string& path) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  CMEVKOMeshBlocks blocks;
  Reading r;
  const int iRead = blocks.Read(path.c_str(), file, [&](int n, std::unique_ptr<CMEMesh> mesh) {
    EXPECT_EQ(mesh->GetMeshId(), n);
    EXPECT_EQ(static_cast<int>(r.vertices.size()), n);
    r.vertices.push_back(mesh->m_aVertices.GetSize());
    AddLinks(r, *mesh);
  });
  EXPECT_EQ(iRead != 0, blocks.GetDamage().empty());
  r.damage = blocks.GetDamage();
  r.note = blocks.GetNote();
  r.notes = blocks.GetNoteCount();
  return r;
}

}  // namespace

// Nine meshes (several to each worker), and the first of them alone, with
// places passed over and faults in the first, a middle and the last mesh: what the workers' readers
// tell, joined, is what one reader tells, and no mesh after a refused one is
// taken.
TEST(MeshBlocks, MeshesReadOnTheWorkersAreToldAsOneReaderTellsThem) {
  const std::string stray = "\tstray\n";
  const struct {
    const char* name;
    std::vector<int> stray, damaged;
  } cases[] = {
      {"sound", {}, {}},
      {"passed over in several parts", {1, 4, 8}, {}},
      {"passed over once in the last mesh", {8}, {}},
      {"the first mesh refused", {3}, {0}},
      {"a middle mesh refused after places passed over", {0, 2, 6}, {4}},
      {"two meshes refused", {}, {5, 8}},
      {"the last mesh refused", {1}, {8}},
  };
  // A lone mesh is read on the caller's thread by the index's reader.
  for (const int iMeshes : {9, 1})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", meshes " + std::to_string(iMeshes));
    std::string text;
    int iDamaged = 0;
    for (int n = 0; n < iMeshes; ++n) {
      auto has = [&](const std::vector<int>& v) { return std::find(v.begin(), v.end(), n) != v.end(); };
      text += MeshText(n, 3 + n, has(c.stray) ? stray : "", has(c.damaged) ? "99" : "");
      iDamaged += has(c.damaged);
    }
    const std::string path = WriteTemp("blocks.vko", text);
    const Reading expected = ReadOneAfterAnother(path);
    const Reading got = ReadOnWorkers(path);
    EXPECT_EQ(got.damage, expected.damage);
    EXPECT_EQ(got.damage.empty(), iDamaged == 0);
    EXPECT_EQ(got.note, expected.note);
    EXPECT_EQ(got.notes, expected.notes);
    EXPECT_EQ(got.vertices, expected.vertices);
    EXPECT_EQ(got.links, expected.links);
  }
}

// A file that cannot be opened again for the meshes (gone since its index
// was built) refuses the meshes without a word and hands none over.
TEST(MeshBlocks, AFileGoneBeforeItsMeshesAreReadRefusesThem) {
  const std::string path = WriteTemp("gone.vko", MeshText(0, 4) + MeshText(1, 4));
  CMEVKOFile file;
  ASSERT_EQ(1, file.OpenRead(path.c_str()));
  ASSERT_EQ(2, file.GetMeshCount());
  CMEVKOMeshBlocks blocks;
  int iTaken = 0;
  EXPECT_EQ(0, blocks.Read((path + ".gone").c_str(), file, [&](int, std::unique_ptr<CMEMesh>) { ++iTaken; }));
  EXPECT_EQ(iTaken, 0);
  EXPECT_EQ(blocks.GetDamage(), "");
}

// A mesh's counts are checked against its own bytes, up to the next Mesh
// keyword: a count from one entry's room within them to one byte beyond is
// taken or refused as one reader with the whole index takes it.
TEST(MeshBlocks, CountsAreBoundedByTheirOwnMesh) {
  const std::string head = "Mesh \"a\" {\n\tVertexes ";
  const std::string firstRest = " {\n\t\t Vec (0 0 0) ; \n";
  const std::string second = MeshText(1, 5);
  for (const int over : {-5, -1, 0, 1, 5}) {
    SCOPED_TRACE("count over its room by " + std::to_string(over));
    // Six entries of five bytes make the room, padded by blanks to its edge.
    const int room = 6 * 5 - over;
    const int pad = room - static_cast<int>(firstRest.size() + 4);
    const std::string path =
        WriteTemp("runon.vko", head + "6" + firstRest + std::string(static_cast<size_t>(pad), ' ') + second);
    const Reading expected = ReadOneAfterAnother(path);
    const Reading got = ReadOnWorkers(path);
    EXPECT_EQ(got.damage.empty(), over <= 0);
    EXPECT_EQ(got.damage, expected.damage);
    EXPECT_EQ(got.note, expected.note);
    EXPECT_EQ(got.notes, expected.notes);
    EXPECT_EQ(got.vertices, expected.vertices);
  }
}
