// The document reader's quick ways against its plain ones: written mesh
// lines taken whole must give what reading them token by token gives, on
// the written form, on near misses of it and on damaged files; the block
// index found by passing over bytes must find what a walk of every token
// finds; numbers must convert as the runtime's strtod does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FormatsTestUtil.h"
#include "Mesh.h"
#include "ObjectFile.h"

using formats_test::WriteTemp;

namespace {

// Everything the reader gives for a mesh: its result, damage and arrays.
struct MeshReading {
  int iResult = 0;
  std::string damage;
  int iDamages = 0;
  std::string note;
  int iNotes = 0;
  int iVisible = 0;
  std::vector<ME_VERTEX> vertices;
  std::vector<ME_FACE> faces;
  std::vector<ME_TEXUV> uvs;
  std::vector<ME_MATERIAL> materials;
};

// Every mesh of the file read in the document's order.
std::vector<MeshReading> ReadMeshes(const std::string& path, BOOL bWholeLines) {
  CMEVKOFile file;
  file.ReadWholeLines(bWholeLines);
  EXPECT_EQ(1, file.OpenRead(path.c_str()));
  std::vector<MeshReading> readings;
  const int iCount = file.GetMeshCount();
  for (int n = 0; n < iCount; ++n) {
    CMEMesh mesh;
    MeshReading r;
    r.iResult = file.ReadMesh(mesh, n, n);
    r.damage = file.GetDamage();
    r.iDamages = file.GetDamageCount();
    r.note = file.GetNote();
    r.iNotes = file.GetNoteCount();
    r.iVisible = mesh.m_iVisible;
    r.vertices.assign(mesh.m_aVertices.GetData(), mesh.m_aVertices.GetData() + mesh.m_aVertices.GetSize());
    r.faces.assign(mesh.m_aFaces.GetData(), mesh.m_aFaces.GetData() + mesh.m_aFaces.GetSize());
    r.uvs.assign(mesh.m_aTexUVs.GetData(), mesh.m_aTexUVs.GetData() + mesh.m_aTexUVs.GetSize());
    for (int i = 0; i < mesh.GetMaterials().GetSize(); ++i) {
      ME_MATERIAL m{};
      if (mesh.GetMaterials()[i] != nullptr) mesh.GetMaterials()[i]->GetMaterial(m);
      r.materials.push_back(m);
    }
    readings.push_back(std::move(r));
  }
  return readings;
}

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The text read both ways gives byte for byte the same meshes, faults and
// notes.
void ExpectSameBothWays(const std::string& text, const std::string& what) {
  const std::string path = WriteTemp("lines.vko", text);
  const std::vector<MeshReading> whole = ReadMeshes(path, 1);
  const std::vector<MeshReading> tokens = ReadMeshes(path, 0);
  ASSERT_EQ(tokens.size(), whole.size()) << what;
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(what + ", mesh " + std::to_string(n));
    EXPECT_EQ(tokens[n].iResult, whole[n].iResult);
    EXPECT_EQ(tokens[n].damage, whole[n].damage);
    EXPECT_EQ(tokens[n].iDamages, whole[n].iDamages);
    EXPECT_EQ(tokens[n].note, whole[n].note);
    EXPECT_EQ(tokens[n].iNotes, whole[n].iNotes);
    EXPECT_EQ(tokens[n].iVisible, whole[n].iVisible);
    EXPECT_TRUE(SameBytes(tokens[n].vertices, whole[n].vertices));
    EXPECT_TRUE(SameBytes(tokens[n].faces, whole[n].faces));
    EXPECT_TRUE(SameBytes(tokens[n].uvs, whole[n].uvs));
    EXPECT_TRUE(SameBytes(tokens[n].materials, whole[n].materials));
  }
}

// A mesh of three vertex lines, three texture-coordinate lines and one face
// line as the program writes them; each of the three kinds may be replaced.
std::string MeshText(const std::string& vertex, const std::string& uv, const std::string& face) {
  return "Mesh \"m\" {\n\tVertexes 3 {\n"
         "\t\t Vec (0.000000 0.000000 0.000000) UnLock Joint 2 (0 1.000000) (0 0.000000) ; \n" +
         vertex +
         "\t\t Vec (0.000000 1.000000 0.000000) Lock Joint 2 (1 0.500000) (2 0.500000) ; \n"
         "\t}\n\tTextureUV 3 {\n\t\tUV(0.000000 0.000000) ; \n" +
         uv +
         "\t\tUV(0.000000 1.000000) ; \n\t}\n\tFace 1 {\n" + face +
         "\t}\n\tMaterial 1 {\n\t\t MatName \"mat\" Diffuse(1.000000 1.000000 1.000000 1.000000) "
         "Ambient(0.000000 0.000000 0.000000 1.000000) Specular(0.000000 0.000000 0.000000 1.000000) "
         "Emissive(0.000000 0.000000 0.000000 1.000000) Power(5.000000) TexNone ; \n\t}\n}\n";
}

const std::string kVertex = "\t\t Vec (1.000000 0.000000 0.000000) UnLock Joint 2 (0 1.000000) (0 0.000000) ; \n";
const std::string kUV = "\t\tUV(1.000000 0.000000) ; \n";
const std::string kFace = "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(0) ; \n";

// Numbers whose conversion is easy to get wrong: halfway cases of float and
// double, digits beyond what a double holds exactly, exponents, signs.
const char* const kAwkwardNumbers[] = {
    "0.1",          "-0.000000",           "0.000001",           "16777217.000000",     "1.00000005960464477",
    "0.30000000000000004",                  "3.4028235e38",        "3.5e38",             "1e-45",
    "7e-46",        "123456789012345",     "1234567890123456",   "9007199254740993",    "+1.5",
    ".5",           "5.",                  "-.5",                "--1",                 "1.5.3",
    "1e5",          "0.999999999999999",   "340282356779733661637539395458142568448",   "2147483648",
    "-2147483649",  "000000000000001.5",   "-",                  "4.9406564584124654e-324",
    // Six decimals are taken in one step: the digits around that step.
    "123456789.123456", "1234567890.123456", "0.1234567",           "0.12345",             "1.12345e",
    "1.12a456",     "1.123456e3",          "1.123456.5",          "-0.999999",           "99999999.999999",
    "1.1/3456",     "1.12345:",
};

}  // namespace

// The written form and its near misses: each line is read whole or token by
// token, and the two ways must agree whatever the line holds.
TEST(DocumentReading, WholeLinesReadAsTheirTokens) {
  std::vector<std::pair<std::string, std::string>> vertices = {
      {"written", kVertex},
      {"locked", "\t\t Vec (1.000000 0.000000 0.000000) Lock Joint 2 (0 1.000000) (0 0.000000) ; \n"},
      {"one pair", "\t\t Vec (1 0 0) UnLock Joint 1 (3 0.25) ; \n"},
      {"no pair", "\t\t Vec (1 0 0) UnLock Joint 0 ; \n"},
      {"three pairs", "\t\t Vec (1 0 0) UnLock Joint 3 (1 0.5) (2 0.25) (3 0.25) ; \n"},
      {"count above the pairs", "\t\t Vec (1 0 0) UnLock Joint 3 (1 0.5) (2 0.25) ; \n"},
      {"count below the pairs", "\t\t Vec (1 0 0) UnLock Joint 1 (1 0.5) (2 0.25) ; \n"},
      {"negative count", "\t\t Vec (1 0 0) UnLock Joint -1 ; \n"},
      {"carriage return", "\t\t Vec (1 0 0) UnLock Joint 2 (0 1) (0 0) ; \r\n"},
      {"other spacing", "\t\t Vec ( 1 0 0 ) UnLock  Joint 2 (0 1) (0 0);\n"},
      {"keyword in capitals", "\t\t VEC (1 0 0) UNLOCK JOINT 2 (0 1) (0 0) ; \n"},
      {"longer keyword", "\t\t Vector (1 0 0) UnLocked Jointed 2 (0 1) (0 0) ; \n"},
      {"two vertices on a line", "\t\t Vec (1 0 0) ; Vec (2 0 0) ; \n"},
      {"nothing after the position", "\t\t Vec (1 0 0) ; \n"},
      {"a word after the semicolon", "\t\t Vec (1 0 0) UnLock Joint 2 (0 1) (0 0) ; x\n"},
      {"no semicolon", "\t\t Vec (1 0 0) UnLock Joint 2 (0 1) (0 0)\n"},
      {"quoted word", "\t\t Vec (1 0 0) \"UnLock Joint\" 2 (0 1) (0 0) ; \n"},
      {"brace", "\t\t Vec (1 0 0) { UnLock } Joint 2 (0 1) (0 0) ; \n"},
      {"too few coordinates", "\t\t Vec (1 0) UnLock Joint 2 (0 1) (0 0) ; \n"},
      {"missing vertex", ""},
  };
  for (const char* number : kAwkwardNumbers) {
    vertices.push_back({std::string("number ") + number, std::string("\t\t Vec (") + number + " 0.5 " + number +
                                                             ") UnLock Joint 2 (" + number + " " + number +
                                                             ") (0 0.000000) ; \n"});
  }
  for (const auto& [name, line] : vertices) ExpectSameBothWays(MeshText(line, kUV, kFace), "vertex " + name);

  std::vector<std::pair<std::string, std::string>> uvs = {
      {"written", kUV},
      {"spaced", "\t\tUV ( 1 0 ) ;\n"},
      {"one value", "\t\tUV(1) ; \n"},
      {"three values", "\t\tUV(1 0 0) ; \n"},
      {"no semicolon", "\t\tUV(1 0)\n"},
      {"lower case", "\t\tuv(1 0) ; \n"},
  };
  for (const char* number : kAwkwardNumbers)
    uvs.push_back({std::string("number ") + number, std::string("\t\tUV(") + number + " " + number + ") ; \n"});
  for (const auto& [name, line] : uvs) ExpectSameBothWays(MeshText(kVertex, line, kFace), "uv " + name);

  const std::pair<std::string, std::string> faces[] = {
      {"written", kFace},
      {"quad", "\t\t FNum 4 (0 0) (1 1) (2 2) (0 1) Mat(0) ; \n"},
      {"no corner", "\t\t FNum 0 Mat(0) ; \n"},
      {"five corners", "\t\t FNum 5 (0 0) (1 1) (2 2) (0 0) (1 1) Mat(0) ; \n"},
      {"negative corners", "\t\t FNum -1 Mat(0) ; \n"},
      {"corner beyond the vertices", "\t\t FNum 3 (0 0) (1 1) (3 2) Mat(0) ; \n"},
      {"material beyond", "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(1) ; \n"},
      {"fewer corners than the count", "\t\t FNum 3 (0 0) (1 1) Mat(0) ; \n"},
      {"more corners than the count", "\t\t FNum 2 (0 0) (1 1) (2 2) Mat(0) ; \n"},
      {"huge index", "\t\t FNum 3 (0 0) (1 1) (99999999999 2) Mat(0) ; \n"},
      {"signed index", "\t\t FNum 3 (+0 0) (1 1) (2 -0) Mat(0) ; \n"},
      {"signed and long indices", "\t\t FNum 3 (+1 0) (1 1) (0000000002 2) Mat(+0) ; \n"},
      {"no material", "\t\t FNum 3 (0 0) (1 1) (2 2) ; \n"},
      {"spaced material", "\t\t FNum 3 (0 0) (1 1) (2 2) Mat ( 0 ) ; \n"},
      {"missing face", ""},
      {"two faces", kFace + kFace},
  };
  for (const auto& [name, line] : faces) ExpectSameBothWays(MeshText(kVertex, kUV, line), "face " + name);
}

// Groups of numbers in the written form are taken in one step: integers
// of every digit count around a machine word (one to ten digits), signs,
// bytes that end or continue a number, and groups whose spacing is not the
// writers' (a tab, two blanks, none, a CR before the feed) must read as
// their tokens read them, the face's corners, its material and a vertex's
// pairs alike.
TEST(DocumentReading, WrittenGroupsAtTheirEdgesReadAsTheirTokens) {
  const char* const kIntegers[] = {"0",        "2",         "12",         "123",        "1234",      "12345",
                                   "123456",   "1234567",   "12345678",   "123456789",  "1234567890", "-1",
                                   "-12345",   "+1",        "-",          "1-",         "1x",        "12345x",
                                   "1234567x", "1.5",       "12.5",       "1e3",        "01",        "0000002",
                                   "99999999", "2147483647", "2147483648", "00000000002"};
  for (const char* n : kIntegers) {
    const std::string i(n);
    ExpectSameBothWays(MeshText(kVertex, kUV, "\t\t FNum 3 (" + i + " 0) (1 " + i + ") (2 2) Mat(0) ; \n"), "face corner " + i);
    ExpectSameBothWays(MeshText(kVertex, kUV, "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(" + i + ") ; \n"), "material " + i);
    ExpectSameBothWays(MeshText("\t\t Vec (1.000000 0.000000 0.000000) UnLock Joint 2 (" + i + " 1.000000) (0 " + i +
                                    ") ; \n",
                                kUV, kFace),
                       "vertex pair " + i);
  }
  const std::pair<std::string, std::string> kShapes[] = {
      {"tab inside", "\t\t FNum 3 (0\t0) (1 1) (2 2) Mat(0) ; \n"},
      {"two blanks inside", "\t\t FNum 3 (0  0) (1 1) (2 2) Mat(0) ; \n"},
      {"blank after the opening", "\t\t FNum 3 ( 0 0) (1 1) (2 2) Mat(0) ; \n"},
      {"blank before the closing", "\t\t FNum 3 (0 0 ) (1 1) (2 2) Mat(0) ; \n"},
      {"no blank before the group", "\t\t FNum 3(0 0)(1 1)(2 2)Mat(0);\n"},
      {"two blanks before the group", "\t\t FNum 3  (0 0) (1 1) (2 2) Mat  (0) ; \n"},
      {"carriage return", "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(0) ;\r\n"},
      {"group cut by the feed", "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(0\n) ; \n"},
      {"one number", "\t\t FNum 3 (0) (1 1) (2 2) Mat(0) ; \n"},
      {"three numbers", "\t\t FNum 3 (0 0 0) (1 1) (2 2) Mat(0) ; \n"},
      {"semicolon inside", "\t\t FNum 3 (0 0;) (1 1) (2 2) Mat(0) ; \n"},
  };
  for (const auto& [name, face] : kShapes) ExpectSameBothWays(MeshText(kVertex, kUV, face), "face " + name);
  const std::pair<std::string, std::string> kVertexShapes[] = {
      {"tab inside", "\t\t Vec (1.000000\t0.000000 0.000000) UnLock Joint 2 (0 1.000000) (0 0.000000) ; \n"},
      {"no blank before", "\t\t Vec(1.000000 0.000000 0.000000)UnLock Joint 2(0 1.000000)(0 0.000000);\n"},
      {"two blanks before", "\t\t Vec  (1.000000 0.000000 0.000000) UnLock Joint 2  (0 1.000000) (0 0.000000) ; \n"},
      {"seven decimals", "\t\t Vec (1.0000000 0.000000 0.000000) UnLock Joint 2 (0 1.0000000) (0 0.000000) ; \n"},
      {"five decimals", "\t\t Vec (1.00000 0.000000 0.000000) UnLock Joint 2 (0 1.00000) (0 0.000000) ; \n"},
      {"exponent", "\t\t Vec (1.000000e3 0.000000 0.000000) UnLock Joint 2 (0 1.000000e0) (0 0.000000) ; \n"},
      {"negative zero and signs", "\t\t Vec (-0.000000 -1.500000 +2.000000) UnLock Joint 2 (-1 -1.000000) (0 0.000000) ; \n"},
      {"long whole part", "\t\t Vec (1234567.250000 -12345678.000000 99.000000) UnLock Joint 2 (0 1.000000) (0 0.000000) ; \n"},
      {"weight without point", "\t\t Vec (1 0 0) UnLock Joint 2 (0 1) (0 0) ; \n"},
      {"closing glued to a word", "\t\t Vec (1.000000 0.000000 0.000000)x UnLock Joint 0 ; \n"},
  };
  for (const auto& [name, vertex] : kVertexShapes) ExpectSameBothWays(MeshText(vertex, kUV, kFace), "vertex " + name);
  // The writers end an entry with " ; " before the feed: that end and the
  // ones beside it.
  const char* const kEnds[] = {" ; ", " ;", ";", " ;  ", "  ; ", " ;\t", "\t; ", " ; ;", " ; x", " ;;", " ; \r", "", " ", " x ; "};
  for (const char* end : kEnds) {
    const std::string e(end);
    ExpectSameBothWays(MeshText("\t\t Vec (1.000000 0.000000 0.000000) UnLock Joint 2 (0 1.000000) (0 0.000000)" + e + "\n",
                                "\t\tUV(1.000000 0.000000)" + e + "\n", "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(0)" + e + "\n"),
                       "entries ending with \"" + e + "\"");
  }
}

// A file that ends just after a line's feed leaves fewer bytes in view
// than a keyword's or a number's word takes: the line cut at every byte
// (a keyword one byte short, the view ending mid-keyword, a number just
// before the feed) and ended there is read as its tokens read it.
TEST(DocumentReading, LinesEndingTheFileReadAsTheirTokens) {
  const std::pair<std::string, std::string> kinds[] = {
      {"Vertexes 2", "\t\t Vec (1.500000 0.250000 7) Lock Joint 2 (0 1.000000) (1 0.000000) ; "},
      {"TextureUV 2", "\t\tUV(0.500000 1.000000) ; "},
      {"Face 2", "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(0) ; "},
  };
  for (const auto& [block, line] : kinds) {
    const std::string first = block[0] == 'V' ? kVertex : block[0] == 'T' ? kUV : kFace;
    for (size_t k = 0; k <= line.size(); ++k)
      ExpectSameBothWays("Mesh \"m\" {\n\t" + block + " {\n" + first + line.substr(0, k) + "\n",
                         block + " cut after " + std::to_string(k));
  }
}

// The entries the one mesh of the text gives whole lines.
long long WholeLinesOf(const std::string& text) {
  CMEVKOFile file;
  EXPECT_EQ(1, file.OpenRead(WriteTemp("whole.vko", text).c_str()));
  CMEMesh mesh;
  file.ReadMesh(mesh, 0, 0);
  return file.GetWholeLineCount();
}

// A line is read whole, by the entry grammar, when it holds one entry and
// nothing the token reading tells of; every other line goes token by token
// (the tests above hold that both give the same). The text's other six
// lines (two vertices, three coordinates, the face) are taken whole.
TEST(DocumentReading, LinesTakenWholeAreThoseTheTokensTellNothingOf) {
  struct Case {
    const char* what;
    std::string vertex, uv, face;
    long long llWhole;
  };
  const Case cases[] = {
      {"written", kVertex, kUV, kFace, 7},
      {"capitals and other spacing", "\t\t VEC ( 1 0 0 ) unlock  JOINT 2 (0 1) (0 0);\n", "\t\tuv ( 1 0 );\n",
       "\t\t fnum 3 (0 0) (1 1) (2 2) MAT ( 0 ) ; \n", 7},
      {"fields in another order, no semicolon", "\t\t Vec (1e5 0 +1.5) Joint 1 (1 0.5) Lock\n", "\t\tUV(1 0)\n",
       "\t\t FNum 3 (0 0) (1 1) (2 2)\n", 7},
      {"three pairs, the third dropped alike", "\t\t Vec (1 0 0) UnLock Joint 3 (1 0.5) (2 0.25) (3 0.25) ; \n", kUV,
       kFace, 7},
      // The rest of the entry on the next line: the first line is an
      // entry, the second is read by the tokens into it.
      {"entry over two lines", "\t\t Vec (1 2 3)\n UnLock Joint 2 (1 0.5) (2 0.5) ; \n", kUV, kFace, 7},
      {"glued keyword", "\t\t Vector (1 0 0) UnLock Joint 0 ; \n", kUV, kFace, 6},
      {"a word passed over", kVertex, "\t\tUV(1 0) ; x\n", kFace, 6},
      {"quoted word", "\t\t Vec (1 0 0) \"UnLock\" Joint 0 ; \n", kUV, kFace, 6},
      {"brace", kVertex, kUV, "\t\t FNum 3 (0 0) (1 1) (2 2) Mat(0) { ; \n", 6},
      {"number noted", "\t\t Vec (.5 0 0) UnLock Joint 0 ; \n", kUV, kFace, 6},
      {"number with junk", kVertex, "\t\tUV(1.5.3 0) ; \n", kFace, 6},
      {"integer with junk", kVertex, kUV, "\t\t FNum 3 (0 0) (1 1) (2 2x) Mat(0) ; \n", 6},
      {"semicolon glued to a number", "\t\t Vec (1 0 0) UnLock Joint 0; \n", kUV, kFace, 6},
      {"number out of range", kVertex, "\t\tUV(3.5e38 0) ; \n", kFace, 6},
      {"short group", kVertex, "\t\tUV(1) ; \n", kFace, 6},
      {"long group", "\t\t Vec (1 0 0 0) UnLock Joint 0 ; \n", kUV, kFace, 6},
      {"misplaced parenthesis", kVertex, kUV, "\t\t FNum 3 (0 0) (1 1) 2 2) Mat(0) ; \n", 6},
      // A fault refuses the mesh where it stands: the first vertex alone.
      {"pairs fewer than their count", "\t\t Vec (1 0 0) UnLock Joint 2 (1 0.5) ; \n", kUV, kFace, 1},
      // The face is the mesh's last line either way; the refused one below
      // is told damaged, the mesh refused.
      {"five corners", kVertex, kUV, "\t\t FNum 5 (0 0) (1 1) (2 2) (0 0) (1 1) Mat(0) ; \n", 6},
      // Four vertices for a count of three: the last is still a line read
      // whole (into no record), the mesh refused at its count before its
      // coordinates and faces.
      {"two entries on a line", "\t\t Vec (1 0 0) ; Vec (2 0 0) ; \n", kUV, kFace, 3},
      // A line of blanks holds no entry: it goes the token way, the lines
      // after it are taken whole again.
      {"blank lines", std::string(kVertex) + "\n \t\r\n", kUV, std::string("\n") + kFace, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(c.llWhole, WholeLinesOf(MeshText(c.vertex, c.uv, c.face))) << c.what;

  // A block of more lines than a part of the workers' holds, within the
  // reader's first buffer (a line the buffer's end cuts goes the token way):
  // every written line is taken, and a line refused among them, first, in
  // either part, at a part's edge or last, costs only itself.
  constexpr int kLines = 600;
  for (const int iRefused : {0, 1, 300, 512, 513, kLines - 1, kLines}) {
    std::string vertices;
    for (int i = 0; i < kLines; ++i) vertices += i == iRefused ? "\t\t Vec (1 0 0) x ; \n" : kVertex;
    const std::string text = "Mesh \"m\" {\n\tVertexes " + std::to_string(kLines) + " {\n" + vertices +
                             "\t}\n\tTextureUV 1 {\n" + kUV +
                             "\t}\n\tFace 0 {\n\t}\n\tMaterial 1 {\n\t\t MatName \"m\" ; \n\t}\n}\n";
    EXPECT_EQ(iRefused < kLines ? kLines : kLines + 1, WholeLinesOf(text)) << "refused line " << iRefused;
  }
}

// What the entry grammar makes of a vertex line, whichever way it is read:
// the last lock word holds, and a pair that does not close is a fault.
TEST(DocumentReading, VertexFieldsAsTheGrammarReadsThem) {
  const struct {
    const char* what;
    const char* line;
    int iLock;
    const char* damage;  // empty: none
  } cases[] = {
      {"lock then unlock", "\t\t Vec (1 0 0) Lock UnLock Joint 1 (3 0.5) ; \n", 0, ""},
      {"unlock then lock", "\t\t Vec (1 0 0) UnLock Lock Joint 1 (3 0.5) ; \n", 1, ""},
      {"pair not closed", "\t\t Vec (1 0 0) UnLock Joint 1 (3 0.5 ; \n", 0, "頂点の Joint の数が中身と合いません"},
  };
  for (const auto& c : cases) {
    const std::string path = WriteTemp("fields.vko", MeshText(c.line, kUV, kFace));
    for (const BOOL bWholeLines : {1, 0}) {
      SCOPED_TRACE(std::string(c.what) + (bWholeLines ? ", whole lines" : ", tokens"));
      const std::vector<MeshReading> readings = ReadMeshes(path, bWholeLines);
      ASSERT_EQ(1u, readings.size());
      const MeshReading& r = readings[0];
      if (*c.damage == 0) {
        EXPECT_EQ("", r.damage);
        ASSERT_EQ(3u, r.vertices.size());
        EXPECT_EQ(c.iLock, r.vertices[1].Lock);
        EXPECT_EQ(3, r.vertices[1].JIT[0]);
      } else {
        EXPECT_NE(std::string::npos, r.damage.find(c.damage)) << r.damage;
      }
    }
  }
}

// Blocks of many thousand lines are taken many lines at once, on several
// threads: a line that is not in the written form, wherever it stands among
// them (first, inside a part, at a part's edge, last, an entry over two
// lines that moves every later one, a count larger or smaller than the
// lines), must leave what the tokens give, however the lines were shared.
TEST(DocumentReading, LongBlocksTakenManyLinesAtOnceReadAsTheirTokens) {
  constexpr int kLines = 20000;
  std::mt19937 random(7);
  auto number = [&] { return std::to_string(static_cast<int>(random() % 2000) - 1000) + ".250000"; };
  std::vector<std::string> vertices, uvs, faces;
  for (int i = 0; i < kLines; ++i) {
    vertices.push_back("\t\t Vec (" + number() + " " + number() + " " + number() + ")" +
                       (i % 3 == 0 ? " Lock" : " UnLock") + " Joint 2 (" + std::to_string(i % 7) + " 0.750000) (" +
                       std::to_string(i % 5) + " 0.250000) ; \n");
    uvs.push_back("\t\tUV(" + number() + " " + number() + ") ; \n");
    faces.push_back("\t\t FNum 3 (" + std::to_string(i) + " " + std::to_string(i) + ") (" +
                    std::to_string((i + 1) % kLines) + " 0) (" + std::to_string((i + 2) % kLines) + " 1) Mat(0) ; \n");
  }
  auto text = [&](const std::vector<std::string>& v, const std::vector<std::string>& u,
                  const std::vector<std::string>& f, int iCount) {
    std::string t = "Mesh \"m\" {\n\tVertexes " + std::to_string(iCount) + " {\n";
    for (const std::string& line : v) t += line;
    t += "\t}\n\tTextureUV " + std::to_string(iCount) + " {\n";
    for (const std::string& line : u) t += line;
    t += "\t}\n\tFace " + std::to_string(iCount) + " {\n";
    for (const std::string& line : f) t += line;
    return t + "\t}\n\tMaterial 1 {\n\t\t MatName \"mat\" TexNone ; \n\t}\n}\n";
  };
  ExpectSameBothWays(text(vertices, uvs, faces, kLines), "written");
  // Where the odd line stands: first, well inside, at edges of the parts a
  // buffer's lines may be shared in, last.
  for (const int at : {0, 1, 700, 1023, 1024, 1025, 5000, 9999, kLines - 1}) {
    const std::string where = " at line " + std::to_string(at);
    std::vector<std::string> v = vertices, u = uvs, f = faces;
    v[at] = "\t\t Vec (1 2 3) Joint 1 (4 0.5) ; \n";  // no lock keyword: the lock stays 0
    u[at] = "\t\tUV(0.5 0.5) ;; \n";
    f[at] = "\t\t FNum 2 (0 0) (1 1) Mat(0) ;x\n";
    ExpectSameBothWays(text(v, u, f, kLines), "odd line" + where);
    v = vertices;
    v[at] = "\t\t Vec (1 2 3)\n UnLock Joint 2 (1 0.5) (2 0.5) ; \n";  // an entry over two lines
    ExpectSameBothWays(text(v, uvs, faces, kLines), "entry over two lines" + where);
    v = vertices;
    v[at] = "\n\t \r\n" + v[at] + " \t\n";  // lines of blanks before and after
    ExpectSameBothWays(text(v, uvs, faces, kLines), "blank lines" + where);
  }
  // An entry over two lines moves every later line one entry on; a later
  // line read token by token then fills only part of an element that,
  // taken by its line number, held the locked vertex before it.
  for (const int later : {300, 900, 1500, 2500}) {
    std::vector<std::string> v = vertices;
    v[1000] = "\t\t Vec (1 2 3)\n UnLock Joint 2 (1 0.5) (2 0.5) ; \n";
    v[1000 + later - 1] = "\t\t Vec (4 5 6) Lock Joint 2 (1 0.500000) (2 0.500000) ; \n";
    v[1000 + later] = "\t\t Vec (1 2 3) Joint 1 (4 0.5) ; \n";
    ExpectSameBothWays(text(v, uvs, faces, kLines), "a part-filled entry " + std::to_string(later) + " lines on");
  }
  ExpectSameBothWays(text(vertices, uvs, faces, kLines + 1), "a count above the lines");
  ExpectSameBothWays(text(vertices, uvs, faces, kLines - 1), "a count below the lines");
}

// Written documents with bytes changed, dropped or doubled at random: the
// whole-line reading meets every way a line can stop being the written
// form, and a file cut anywhere, and must still agree with the tokens.
TEST(DocumentReading, DamagedDocumentsReadAsTheirTokens) {
  std::string written;
  for (int m = 0; m < 3; ++m) {
    std::string text = MeshText(kVertex, kUV, kFace);
    text.replace(text.find("\"m\""), 3, "\"m" + std::to_string(m) + "\"");
    written += text;
  }
  const char alphabet[] = " \t\r\n(){};\"-.+0123456789eEVJMLU";
  std::mt19937 random(31);
  for (int i = 0; i < 1500; ++i) {
    std::string text = written;
    const int iChanges = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < iChanges; ++c) {
      const size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text[at] = alphabet[random() % (sizeof(alphabet) - 1)]; break;
        case 1: text.erase(at, 1 + random() % 3); break;
        case 2: text.insert(at, 1, text[at]); break;
        default: text.resize(at); break;
      }
      if (text.empty()) text = written;
    }
    ExpectSameBothWays(text, "changed document " + std::to_string(i));
    if (HasFatalFailure()) return;
  }
}

// The index passes over the bytes of every token that cannot be a block
// keyword; it must find the Mesh blocks a walk of every token finds, with
// semicolons, quotes, brackets and the buffer's edges anywhere.
TEST(DocumentReading, BlockIndexFindsWhatAWalkOfEveryTokenFinds) {
  const char* const words[] = {"Mesh", "mesh", "MESHES", "Mes", "M", "Mat", "Joint", "JointMotion", "MotionData",
                               ";Mesh", "a;Mesh", ";;Mesh", "x\"Mesh\"", "\"Mesh\"", "\"a b\"Mesh", "Mesh;",
                               "Me\"sh\"", "(Mesh)", "{Mesh", "Mesh{", "0", "1.5", "m", "j"};
  const char* const gaps[] = {" ", "\n", "\t", "\r\n", "", ";", " ; ", "(", ")", "{", "}", "\""};
  std::mt19937 random(5);
  for (int i = 0; i < 60; ++i) {
    std::string text;
    // Sizes up to a few times the reader's buffer, so that words and quotes
    // straddle its refills.
    const size_t size = 16 + random() % (i < 40 ? 400 : 200000);
    while (text.size() < size) {
      text += words[random() % (sizeof(words) / sizeof(words[0]))];
      text += gaps[random() % (sizeof(gaps) / sizeof(gaps[0]))];
    }
    const std::string path = WriteTemp("index.vko", text);

    // The reference: every token read, and the one after each Mesh keyword.
    std::vector<std::string> names;
    {
      CMETokenFile walk;
      ASSERT_EQ(1, walk.OpenRead(path.c_str()));
      CArrayBuffer<BYTE> buffer;
      bool bAfterMesh = false;
      for (;;) {
        const int iMore = walk.ReadToken(buffer, 0);
        const char* token = reinterpret_cast<const char*>(buffer.GetData());
        if (bAfterMesh) names.back() = token;
        bAfterMesh = false;
        if (!iMore) break;
        if (MEMatchKeyword(token, "Mesh")) {
          names.emplace_back();
          bAfterMesh = true;
        }
      }
    }
    CMEVKOFile file;
    ASSERT_EQ(1, file.OpenRead(path.c_str()));
    const int iCount = file.GetMeshCount();
    ASSERT_EQ(names.empty() ? -1 : static_cast<int>(names.size()), iCount) << "text " << i;
    for (int n = 0; n < iCount; ++n) {
      CTextString name;
      ASSERT_EQ(1, file.ReadMeshName(name, n));
      const std::string& token = names[static_cast<size_t>(n)];
      const std::string expected = token.size() >= 2 ? token.substr(1, token.size() - 2) : "";
      ASSERT_EQ(expected, name.GetPtr()) << "text " << i << ", mesh " << n;
    }
  }
}

// The numbers of every reading way convert as strtod does, rounded once more
// to float: the written six decimals through the quick conversion, and
// every other form through the general one.
TEST(DocumentReading, NumbersConvertAsStrtodDoes) {
  for (const char* number : kAwkwardNumbers) {
    // A lone sign converts nothing; the reader keeps its sign (-0), where
    // strtod gives +0.
    if (std::strcmp(number, "-") == 0) continue;
    const float expected = static_cast<float>(std::strtod(number, nullptr));
    const float got = MEAtoF(number);
    EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof(float))) << number << ": " << got << " against " << expected;
  }
}
