// Meshes read on a thread of their own while another reader of the file
// builds its block index: each must be read as that index would have it,
// even when the index finds where a mesh ends only after the mesh was read.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FormatsTestUtil.h"
#include "Mesh.h"
#include "ObjectFile.h"
#include "VkoMeshReadAhead.h"

using formats_test::WriteTemp;

namespace {

// A first mesh whose vertex block runs on into the second (the second's
// vertices make up its count), then the second, as a document holds them.
// The first mesh's count is checked against the bytes before the second's
// keyword: `over` moves that count from just within to just beyond them.
std::string RunOnText(int over) {
  const std::string head = "Mesh \"a\" {\n\tVertexes ";
  const std::string firstRest = " {\n\t\t Vec (0 0 0) ; \n";
  const std::string second =
      "Mesh \"b\" {\n\tVertexes 5 {\n\t\t Vec (0 0 0) ; \n\t\t Vec (1 0 0) ; \n\t\t Vec (0 1 0) ; \n"
      "\t\t Vec (2 0 0) ; \n"
      "\t\t Vec (1 1 0) ; \n\t}\n\tTextureUV 0 {\n\t}\n\tFace 0 {\n\t}\n\tMaterial 0 {\n\t}\n}\n";
  // The count stands in front of firstRest, whose bytes and the keyword
  // "Mesh" make the room: five bytes an entry. Blanks pad the room to the
  // count's edge.
  const int count = 6;
  const int room = count * 5 - over;
  const int pad = room - static_cast<int>(firstRest.size() + 4);
  return head + std::to_string(count) + firstRest + std::string(static_cast<size_t>(pad), ' ') + second;
}

struct Reading {
  int iResult = 0;
  std::string damage, note;
  int iNotes = 0;
  int iVertices = 0;
};

Reading ReadWithIndex(const std::string& path) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  CMEMesh mesh;
  Reading r;
  r.iResult = file.ReadMesh(mesh, 0, 0);
  r.damage = file.GetDamage();
  r.note = file.GetNote();
  r.iNotes = file.GetNoteCount();
  r.iVertices = mesh.m_aVertices.GetSize();
  return r;
}

}  // namespace

// The second Mesh keyword is told to the mesh thread only well after the
// first mesh was read: the first mesh's end must still be waited for, and
// its count checked against it, from one entry's room within to one byte
// beyond.
TEST(MeshReadAhead, AMeshReadBeforeItsEndIsFoundIsReadAsTheIndexWouldHaveIt) {
  for (const int over : {-5, -1, 0, 1, 5}) {
    SCOPED_TRACE("count over its room by " + std::to_string(over));
    const std::string path = WriteTemp("runon.vko", RunOnText(over));
    const Reading expected = ReadWithIndex(path);
    EXPECT_EQ(expected.iResult != 0, over <= 0);

    CMEVKOFile blocks;
    ASSERT_EQ(1, blocks.OpenRead(path.c_str()));
    CMEVKOMeshReadAhead ahead(path.c_str(), blocks);
    const auto told = blocks.GetMeshFoundHook();
    int iFound = 0;
    blocks.SetMeshFoundHook([&](const CMEVKOFile::MEMESHMARK* pMark) {
      // The second keyword (and the index's end) come late.
      if (iFound++ == 1) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      told(pMark);
    });
    ASSERT_EQ(2, blocks.GetMeshCount());
    std::unique_ptr<CMEMesh> first = ahead.Take(0);
    ASSERT_EQ(first != nullptr, expected.iResult != 0);
    if (first) {
      EXPECT_EQ(first->m_aVertices.GetSize(), expected.iVertices);
      EXPECT_NE(ahead.Take(1), nullptr);
    } else {  // refused: told as the index's reading tells it
      EXPECT_EQ(std::string(ahead.Reader().GetDamage()), expected.damage);
    }
    // What the first mesh passed over (the second mesh's keyword and the
    // words up to its vertices) is told once.
    EXPECT_EQ(std::string(ahead.Reader().GetNote()), expected.note);
    EXPECT_EQ(ahead.Reader().GetNoteCount(), expected.iNotes);
  }
}

// A caller that gives up (a fault in another block) while the mesh thread
// waits for the index, or reads, stops it without a mesh taken.
TEST(MeshReadAhead, ACallerThatGivesUpStopsTheMeshThread) {
  const std::string path = WriteTemp("stop.vko", RunOnText(-5));
  for (const bool bIndexed : {false, true}) {
    CMEVKOFile blocks;
    ASSERT_EQ(1, blocks.OpenRead(path.c_str()));
    CMEVKOMeshReadAhead ahead(path.c_str(), blocks);
    if (bIndexed) {
      EXPECT_EQ(2, blocks.GetMeshCount());
    }
  }
}
