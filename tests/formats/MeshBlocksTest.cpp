// The blocks of a document read on the model's workers as the block scan
// bounds them, the motions, joints and keys beside the meshes: each
// mesh, the fault that refuses the file and the places passed over must be
// what one reader going through the motions, joints and keys and then from
// mesh to mesh gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FormatsTestUtil.h"
#include "JointContainer.h"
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

// The blocks around the meshes: before them the root (`jointExtra` inside
// its entry), after them the motion records (`motionCount` their count) and
// the root's keys (none when `keys` is false: the JointMotion block is
// lost).
std::string Skeleton(const std::string& jointExtra) {
  return "Joint {\n\tRootJoint 0 ; \n\tJointNum 1 ; \n\tJoint 0 {\n\t\tName \"root\" ; \n" + jointExtra +
         "\t\tParentID -1 ; \n\t\tChildID 0 {\n\t\t}\n\t}\n}\n";
}

std::string Motions(const std::string& motionCount, bool keys) {
  std::string text = "MotionData " + motionCount + " {\n\tMotion 0 {\n\t\tName \"walk\" ; \n\t\tExport ; \n\t}\n}\n";
  if (keys) text += "JointMotion {\n\tJoint 0 {\n\t\tMotionId 0 {\n\t\t\tkeyFrames 0 {\n\t\t\t}\n\t\t}\n\t}\n}\n";
  return text;
}

struct Reading {
  std::string damage, note;
  int notes = 0;
  int joints = 0, motions = 0;  // read by the rest
  std::vector<int> vertices;  // of each mesh taken, up to the first refused
  std::vector<int> links;     // every vertex's MVI, mesh after mesh
};

void AddLinks(Reading& r, const CMEMesh& mesh) {
  for (int i = 0; i < mesh.m_aVertices.GetSize(); ++i) r.links.push_back(mesh.m_aVertices[i].MVI);
}

// The motions, joints and keys, as the document reads them.
void ReadRest(CMEVKOFile& file, CMEJointContainer& joints) {
  file.ReadMotionData(joints.GetMotionDataList());
  file.ReadJoint(joints.GetJointList());
  file.ReadJointMotion(joints.GetJointList());
}

// One reader, the rest (with bRest) and then mesh after mesh, up to the
// first refused: the reference.
Reading ReadOneAfterAnother(const std::string& path, bool bRest = false) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  Reading r;
  CMEJointContainer joints;
  if (bRest) ReadRest(file, joints);
  r.joints = joints.GetJointList().GetSize();
  r.motions = joints.GetMotionDataList().GetSize();
  for (int n = 0; !file.IsDamaged() && n < file.GetMeshCount(); ++n) {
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

Reading ReadOnWorkers(const std::string& path, bool bRest = false) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  CMEVKOMeshBlocks blocks;
  Reading r;
  CMEJointContainer joints;
  const int iRead = blocks.Read(
      path.c_str(), file,
      [&] {
        if (bRest) ReadRest(file, joints);
      },
      [&](int n, std::unique_ptr<CMEMesh> mesh) {
        EXPECT_EQ(mesh->GetMeshId(), n);
        EXPECT_EQ(static_cast<int>(r.vertices.size()), n);
        r.vertices.push_back(mesh->m_aVertices.GetSize());
        AddLinks(r, *mesh);
      });
  EXPECT_EQ(iRead != 0, blocks.GetDamage().empty());
  r.joints = joints.GetJointList().GetSize();
  r.motions = joints.GetMotionDataList().GetSize();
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
    std::vector<int> stray, damaged, open;
  } cases[] = {
      {"sound", {}, {}, {}},
      {"passed over in several parts", {1, 4, 8}, {}, {}},
      {"passed over once in the last mesh", {8}, {}, {}},
      {"the first mesh refused", {3}, {0}, {}},
      {"a middle mesh refused after places passed over", {0, 2, 6}, {4}, {}},
      {"two meshes refused", {}, {5, 8}, {}},
      {"the last mesh refused", {1}, {8}, {}},
      // Its reader runs on into the next mesh, past the bytes lent to it.
      {"a middle mesh not closed", {2}, {}, {5}},
  };
  // A lone mesh is read on the caller's thread by the index's reader.
  for (const int iMeshes : {9, 1})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", meshes " + std::to_string(iMeshes));
    std::string text;
    int iDamaged = 0;
    for (int n = 0; n < iMeshes; ++n) {
      auto has = [&](const std::vector<int>& v) { return std::find(v.begin(), v.end(), n) != v.end(); };
      std::string mesh = MeshText(n, 3 + n, has(c.stray) ? stray : "", has(c.damaged) ? "99" : "");
      if (has(c.open) && n + 1 < iMeshes) {
        mesh.resize(mesh.size() - 2);
        ++iDamaged;
      }
      text += mesh;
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
// was built) refuses them without a word and hands none over; the lone mesh
// of a file of one is read by the index's own reader, still open.
TEST(MeshBlocks, AFileGoneBeforeItsMeshesAreReadRefusesThem) {
  const struct {
    const char* name;
    std::string text;
    int iRead, iTaken;
  } cases[] = {
      {"two meshes", MeshText(0, 4) + MeshText(1, 4), 0, 0},
      {"one mesh", MeshText(0, 4), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteTemp("gone.vko", c.text);
    CMEVKOFile file;
    ASSERT_EQ(1, file.OpenRead(path.c_str()));
    CMEVKOMeshBlocks blocks;
    int iTaken = 0;
    const int iRead =
        blocks.Read((path + ".gone").c_str(), file, [] {}, [&](int, std::unique_ptr<CMEMesh>) { ++iTaken; });
    EXPECT_EQ(iRead, c.iRead);
    EXPECT_EQ(iTaken, c.iTaken);
    EXPECT_EQ(blocks.GetDamage(), "");
  }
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

// The motions, joints and keys read beside the meshes: their notes come
// before the meshes', their damage refuses the file before any mesh fault
// (whatever the meshes read meanwhile), and what they read is what one
// reader reads.
TEST(MeshBlocks, TheRestIsToldBeforeTheMeshesAsOneReaderTellsIt) {
  const struct {
    const char* name;
    std::string jointExtra, motionCount;
    bool keys, refuses;
  } rests[] = {
      {"sound", "", "1", true, false},
      {"a word passed over in the root", "\t\tstray ; \n", "1", true, false},
      {"a motion count that disagrees", "", "2", true, true},
      {"the keys lost", "\t\tstray ; \n", "1", false, true},
  };
  const struct {
    const char* name;
    int stray, damaged;  // the mesh with a word passed over, the refused one (-1: none)
  } meshCases[] = {{"sound meshes", -1, -1}, {"a mesh passed over", 3, -1}, {"a mesh refused", 1, 5}};
  for (const int iMeshes : {9, 1, 0})
  for (const auto& rest : rests)
  for (const auto& m : meshCases) {
    SCOPED_TRACE(std::string(rest.name) + ", " + m.name + ", meshes " + std::to_string(iMeshes));
    std::string text = "Vesk Object format V00.70 ASCII \n\n" + Skeleton(rest.jointExtra);
    for (int n = 0; n < iMeshes; ++n)
      text += MeshText(n, 3 + n, n == m.stray ? "\tstray\n" : "", n == m.damaged ? "99" : "");
    text += Motions(rest.motionCount, rest.keys);
    const std::string path = WriteTemp("rest.vko", text);
    const Reading expected = ReadOneAfterAnother(path, true);
    const Reading got = ReadOnWorkers(path, true);
    EXPECT_EQ(got.damage, expected.damage);
    EXPECT_EQ(got.note, expected.note);
    EXPECT_EQ(got.notes, expected.notes);
    EXPECT_EQ(got.joints, expected.joints);
    EXPECT_EQ(got.motions, expected.motions);
    EXPECT_EQ(!got.damage.empty(), rest.refuses || (m.damaged >= 0 && m.damaged < iMeshes));
    // Meshes read before the rest was refused may have been handed over;
    // the caller drops them with the file.
    if (rest.refuses) continue;
    EXPECT_EQ(got.vertices, expected.vertices);
    EXPECT_EQ(got.links, expected.links);
  }
}

// Motions refused only after every mesh was handed over: the file is
// refused all the same, as one reader refuses it before its meshes. The
// rest waits on its worker until the last mesh is taken, which forces that
// order (run on the caller's thread, where it cannot wait, it does not).
TEST(MeshBlocks, TheRestRefusedAfterEveryMeshWasTakenRefusesTheFile) {
  const int iMeshes = 3;
  std::string text = "Vesk Object format V00.70 ASCII \n\n" + Skeleton("");
  for (int n = 0; n < iMeshes; ++n) text += MeshText(n, 4);
  text += Motions("2", true);
  const std::string path = WriteTemp("late.vko", text);
  const Reading expected = ReadOneAfterAnother(path, true);
  ASSERT_FALSE(expected.damage.empty());

  CMEVKOFile file;
  ASSERT_EQ(1, file.OpenRead(path.c_str()));
  CMEJointContainer joints;
  CMEVKOMeshBlocks blocks;
  std::mutex lock;
  std::condition_variable taken;
  int iTaken = 0;
  int iTakenBeforeRest = -1;
  const std::thread::id caller = std::this_thread::get_id();
  const int iRead = blocks.Read(
      path.c_str(), file,
      [&] {
        {
          std::unique_lock<std::mutex> guard(lock);
          if (std::this_thread::get_id() != caller) taken.wait(guard, [&] { return iTaken == iMeshes; });
          iTakenBeforeRest = iTaken;
        }
        ReadRest(file, joints);
      },
      [&](int, std::unique_ptr<CMEMesh>) {
        std::lock_guard<std::mutex> guard(lock);
        ++iTaken;
        taken.notify_all();
      });
  EXPECT_EQ(iTakenBeforeRest, iMeshes);
  EXPECT_EQ(iRead, 0);
  EXPECT_EQ(blocks.GetDamage(), expected.damage);
  EXPECT_EQ(blocks.GetNote(), expected.note);
  EXPECT_EQ(blocks.GetNoteCount(), expected.notes);
}

// A character of many meshes each larger than a reader's first read of the
// file, so that every reader refills its buffer inside its meshes, and
// readers go from mesh to mesh: every reading gives what one reader gives.
TEST(MeshBlocks, ManyMeshesLargerThanAReadGiveWhatOneReaderReads) {
  std::string text;
  for (int n = 0; n < 40; ++n) text += MeshText(n, 900 + 7 * n);
  const std::string path = WriteTemp("many.vko", text);
  const Reading expected = ReadOneAfterAnother(path);
  ASSERT_TRUE(expected.damage.empty());
  ASSERT_EQ(expected.vertices.size(), 40u);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Reading got = ReadOnWorkers(path);
    EXPECT_EQ(got.damage, expected.damage);
    EXPECT_EQ(got.vertices, expected.vertices);
    EXPECT_EQ(got.links, expected.links);
  }
}
