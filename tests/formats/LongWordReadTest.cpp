// Long words that are legal (up to 4096 bytes) wherever they stand against
// the reads that take the file in: a sound document holding one is read as
// the file says, whichever byte of the word the first read ends on; one byte
// more is refused with the word's line. The document is read through the
// reader's own steps as the program's open asks them.
#include <gtest/gtest.h>

#include <string>

#include "FormatsTestUtil.h"
#include "JointContainer.h"
#include "Mesh.h"
#include "ObjectFile.h"

using formats_test::DataPath;
using formats_test::ReadAll;
using formats_test::WriteTemp;

namespace {

// The first read takes 64 KB; a word crossing its end is read in two parts.
constexpr size_t kFirstRead = 1 << 16;
constexpr size_t kLongestWord = 4096;

struct Read {
  std::string damage;
  int notes = 0;
  int meshes = 0;
  int vertices = 0;
  float firstX = -1.0f;
};

Read ReadDocument(const std::string& path) {
  CMEVKOFile file;
  Read read;
  if (file.OpenRead(path.c_str()) != 1) {
    read.damage = "not opened";
    return read;
  }
  if (file.CheckHeader()) {
    CMEJointContainer joints;
    file.ReadMotionData(joints.GetMotionDataList());
    file.ReadJoint(joints.GetJointList());
    file.ReadJointMotion(joints.GetJointList());
    read.meshes = file.GetMeshCount();
    if (read.meshes > 0 && !file.IsDamaged()) {
      CMEMesh mesh;
      if (file.ReadMesh(mesh, 0, 0)) {
        read.vertices = mesh.m_aVertices.GetSize();
        if (read.vertices > 0) read.firstX = mesh.m_aVertices[0].POS[0];
      }
    }
  }
  read.damage = file.GetDamage();
  read.notes = file.GetNoteCount();
  return read;
}

// The worked example with its first vertex's x written as a number of the
// given length ("0.000...0", still 0), preceded by blanks so that the number
// begins at the given offset of the file.
std::string WithLongNumberAt(const std::string& example, size_t length, size_t begin) {
  const std::string anchor = "Vec (";
  const size_t at = example.find(anchor) + anchor.size();
  EXPECT_LT(at, begin);
  const std::string number = "0." + std::string(length - 2, '0');
  return example.substr(0, at) + std::string(begin - at, ' ') + number + example.substr(at + 8);
}

size_t LineOfOffset(const std::string& text, size_t offset) {
  size_t line = 1;
  for (size_t i = 0; i < offset; ++i) line += text[i] == '\n';
  return line;
}

}  // namespace

// Every place of a legal word of the longest length against the end of the
// first read: beginning on the read's last byte, on every byte before it,
// and ending on it. Blanks of several lengths stand in front of the line, so
// the places the reading looks back from fall elsewhere against the word.
TEST(LongWordRead, ALegalWordCrossingTheFirstReadsEndIsReadAsWritten) {
  const std::string example = ReadAll(DataPath("tri.vko"));
  const std::string path = formats_test::TempPath("crossing.vko");
  for (const size_t lead : {size_t{0}, size_t{1500}, size_t{3000}}) {
    const size_t line = example.find("\t\t Vec (");
    const std::string led = example.substr(0, line) + std::string(lead, ' ') + example.substr(line);
    int failed = 0;
    for (size_t before = 0; before <= kLongestWord; ++before) {
      // "before" bytes of the word stand in the first read.
      const std::string text = WithLongNumberAt(led, kLongestWord, kFirstRead - before);
      testsupport::WriteAll(path, text);
      const Read read = ReadDocument(path);
      const bool whole = read.damage.empty() && read.notes == 0 && read.meshes == 1 && read.vertices == 3 &&
                         read.firstX == 0.0f;
      if (!whole && ++failed <= 3)
        ADD_FAILURE() << "a 4096-byte number with " << before << " bytes in the first read (lead " << lead
                      << ") was not read as written: \"" << read.damage << "\", " << read.notes << " notes, "
                      << read.vertices << " vertices";
    }
    EXPECT_EQ(failed, 0) << "lead " << lead << ": places where a legal word was refused";
  }
}

// The longest legal word ending exactly where a read ends is taken; one byte
// longer, ending there or one byte later, is refused with the word's line.
TEST(LongWordRead, TheLongestWordIsTakenAtAReadsEndAndOneByteMoreIsRefused) {
  const std::string example = ReadAll(DataPath("tri.vko"));
  struct Case {
    size_t length, end;
    bool refused;
  };
  const Case cases[] = {
      {kLongestWord, kFirstRead, false},
      {kLongestWord, kFirstRead + 1, false},
      {kLongestWord, kFirstRead - 1, false},
      {kLongestWord + 1, kFirstRead, true},
      {kLongestWord + 1, kFirstRead + 1, true},
      {kLongestWord + 1, kFirstRead - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a word of " + std::to_string(c.length) + " bytes ending at " + std::to_string(c.end));
    const std::string text = WithLongNumberAt(example, c.length, c.end - c.length);
    const Read read = ReadDocument(WriteTemp("longest.vko", text));
    if (!c.refused) {
      EXPECT_EQ(read.damage, "") << "a legal word was refused";
      EXPECT_EQ(read.vertices, 3);
      EXPECT_EQ(read.firstX, 0.0f);
      continue;
    }
    const std::string told = std::to_string(LineOfOffset(text, c.end - c.length)) + " 行目: 4096 バイトを超える語";
    EXPECT_EQ(read.damage.rfind(told, 0), 0u) << "a word too long was not refused with its line: " << read.damage;
  }
}
