#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "FormatsTestUtil.h"
#include "MqoReader.h"

using formats_test::DataPath;
using formats_test::ReadAll;
using formats_test::StripCr;
using formats_test::WriteTemp;

namespace {

std::string LittleEndianVectors(const float* values, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    uint32_t u;
    std::memcpy(&u, &values[i], 4);
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>((u >> (8 * b)) & 0xFF);
  }
  return bytes;
}

// An object whose vertices are a binary run, between two text objects. The
// run holds bytes that spell Object and a closing brace.
std::string BinaryFile(const std::string& lineEnd) {
  float values[6] = {1.5f, -2.0f, 3.25f, 0.0f, 0.0f, 0.0f};
  std::memcpy(&values[3], "Obje", 4);
  std::memcpy(&values[4], "ct }", 4);
  std::string text = "Metasequoia Document" + lineEnd + "Material 1 {" + lineEnd + "\t\"m\" col(1 1 1 1)" + lineEnd +
                     "}" + lineEnd + "Object \"first\" {" + lineEnd + "\tvisible 15" + lineEnd + "}" + lineEnd +
                     "Object \"binary\" {" + lineEnd + "\tBVertex 2 {" + lineEnd + "\t\tVector 2 [24]" + lineEnd;
  text += LittleEndianVectors(values, 6);
  text += lineEnd + "\t}" + lineEnd + "\tface 1 {" + lineEnd + "\t\t3 V(0 1 1) M(0)" + lineEnd + "\t}" + lineEnd +
          "}" + lineEnd + "Object \"last\" {" + lineEnd + "\tvisible 7" + lineEnd + "}" + lineEnd;
  return text;
}

class MqoFixture : public ::testing::Test {
 protected:
  void Open(const std::string& path) { ASSERT_EQ(1, m_file.OpenRead(path.c_str())); }
  CMQOFile m_file;
};

}  // namespace

TEST_F(MqoFixture, ReadsTheMaterialLines) {
  Open(DataPath("two_objects.mqo"));
  ASSERT_EQ(3, m_file.GetMaterialCount());
  CArrayBuffer<MQO_MATERIAL> materials;
  m_file.ReadMaterial(materials);
  ASSERT_EQ(3, materials.GetSize());

  const MQO_MATERIAL& plain = materials[0];
  EXPECT_EQ(0, plain.m_iIndex);
  EXPECT_STREQ("mat", plain.m_szName);
  EXPECT_EQ(0xFFFF7F00u, plain.m_dwColor);  // 0.5 x 255 = 127.5 is truncated
  EXPECT_FLOAT_EQ(0.8f, plain.m_fDif);
  EXPECT_FLOAT_EQ(0.6f, plain.m_fAmb);
  EXPECT_FLOAT_EQ(5.0f, plain.m_fPower);
  EXPECT_EQ(0, plain.m_iTexture);
  EXPECT_STREQ("", plain.m_szTexture);

  const MQO_MATERIAL& textured = materials[1];
  EXPECT_EQ(1, textured.m_iIndex);
  EXPECT_STREQ("tex;ture", textured.m_szName);
  EXPECT_EQ(1, textured.m_iTexture);
  EXPECT_STREQ("tex\\wood.bmp", textured.m_szTexture);
  EXPECT_STREQ("alpha.bmp", textured.m_szAPlane);
  EXPECT_FLOAT_EQ(0.125f, textured.m_fEmi);
  EXPECT_FLOAT_EQ(0.5f, textured.m_fSpc);
  EXPECT_FLOAT_EQ(50.0f, textured.m_fPower);

  // Keywords in any case; an attribute that only begins like one is not it.
  const MQO_MATERIAL& third = materials[2];
  EXPECT_EQ(0x7F7F7F7Fu, third.m_dwColor);
  EXPECT_EQ(0.0f, third.m_fAmb);
  EXPECT_STREQ("x.bmp", third.m_szAPlane);
}

TEST_F(MqoFixture, ReadsObjectHeadersAndContents) {
  Open(DataPath("two_objects.mqo"));
  EXPECT_EQ(2, m_file.GetObjectCount());
  MQO_OBJECT header;
  ASSERT_EQ(1, m_file.ReadObject(header, nullptr, nullptr, 1));
  EXPECT_STREQ("hidden", header.m_szName);
  EXPECT_EQ(0, header.m_iVisible);
  EXPECT_EQ(3, header.m_iVertexNum);
  EXPECT_EQ(1, header.m_iFaceNum);
  EXPECT_EQ(0, m_file.ReadObject(header, nullptr, nullptr, 2));

  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  ASSERT_EQ(1, m_file.ReadObject(object, &positions, &faces, 0));
  EXPECT_STREQ("quad", object.m_szName);
  EXPECT_EQ(15, object.m_iVisible);  // facet 59.5 and vertexattr are passed over
  EXPECT_EQ(4, object.m_iVertexNum);
  EXPECT_EQ(4, object.m_iFaceNum);
  EXPECT_EQ(15, object.m_iCornerNum);
  ASSERT_EQ(4, positions.GetSize());
  EXPECT_EQ(100.0f, positions[2].x);
  EXPECT_EQ(50.0f, positions[2].y);
  EXPECT_EQ(-10.0f, positions[2].z);
  ASSERT_EQ(4, faces.GetSize());

  const MQO_FACE& quad = faces[0];
  EXPECT_EQ(4u, quad.m_dwVertexNum);
  EXPECT_EQ(3, quad.V[3]);
  EXPECT_EQ(1, quad.m_iMaterial);
  const float quadUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_EQ(0, std::memcmp(quadUv, quad.UV, sizeof(quadUv)));

  const MQO_FACE& bare = faces[1];
  EXPECT_EQ(3u, bare.m_dwVertexNum);
  EXPECT_EQ(-1, bare.m_iMaterial);
  EXPECT_EQ(0.0f, bare.UV[2][1]);

  // An attribute after UV is passed over by its parentheses.
  EXPECT_EQ(0, faces[2].m_iMaterial);
  EXPECT_EQ(0.5f, faces[2].UV[0][0]);
  EXPECT_EQ(0.0f, faces[2].UV[2][1]);

  // A fifth corner is read over and the face keeps its written count, which
  // the importer rejects.
  EXPECT_EQ(5u, faces[3].m_dwVertexNum);
  EXPECT_EQ(3, faces[3].V[3]);
  EXPECT_EQ(2, faces[3].m_iMaterial);
}

// The header pass keeps what it read for the import's second read; that read
// and any read after it give what a read without a header pass gives.
TEST_F(MqoFixture, ReadsAfterTheHeaderPassGiveTheSameObjects) {
  const std::string path = WriteTemp("order.mqo", ReadAll(DataPath("two_objects.mqo")) + BinaryFile("\r\n"));
  auto read = [](CMQOFile& file, int n, MQO_OBJECT& object, CArrayBuffer<CVector3>& positions,
                 CArrayBuffer<MQO_FACE>& faces) { return file.ReadObject(object, &positions, &faces, n); };
  CMQOFile direct;
  ASSERT_EQ(1, direct.OpenRead(path.c_str()));
  Open(path);
  const int objects = m_file.GetObjectCount();
  ASSERT_EQ(5, objects);
  for (int i = 0; i < objects; ++i) {
    MQO_OBJECT header;
    m_file.ReadObject(header, nullptr, nullptr, i);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < objects; ++i) {
      SCOPED_TRACE(i);
      MQO_OBJECT a, b;
      CArrayBuffer<CVector3> pa, pb;
      CArrayBuffer<MQO_FACE> fa, fb;
      pa.SetSize(9);  // whatever the caller's arrays held is replaced
      pb.SetSize(9);
      EXPECT_EQ(read(direct, i, a, pa, fa), read(m_file, i, b, pb, fb));
      EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a)));
      ASSERT_EQ(pa.GetSize(), pb.GetSize());
      ASSERT_EQ(fa.GetSize(), fb.GetSize());
      if (pa.GetSize() > 0) { EXPECT_EQ(0, std::memcmp(pa.GetData(), pb.GetData(), sizeof(CVector3) * pa.GetSize())); }
      if (fa.GetSize() > 0) { EXPECT_EQ(0, std::memcmp(fa.GetData(), fb.GetData(), sizeof(MQO_FACE) * fa.GetSize())); }
    }
  }
}

// A file far larger than the 256 MB its objects' arrays could take if every
// line were as short as the format allows: the header pass keeps every
// object of a file written as Metasequoia writes it, so the import's read
// parses none of them again (a place passed over in each object is counted
// once, not once a parse).
TEST_F(MqoFixture, TheHeaderPassOfALargeFileKeepsEveryObject) {
  constexpr int kObjects = 40;
  constexpr int kVertices = 26000;  // 25-byte lines: 650 KB an object, 26 MB in all
  std::string text = "Metasequoia Document\r\nMaterial 1 {\r\n\t\"m\" col(1 1 1 1)\r\n}\r\n";
  std::string vertices;
  for (int i = 0; i < kVertices; ++i) vertices += "\t\t1.2345 -2.5000 3.7500\r\n";
  for (int n = 0; n < kObjects; ++n) {
    text += "Object \"o" + std::to_string(n) + "\" {\r\n\tunheard 1\r\n\tvertex " + std::to_string(kVertices) + " {\r\n";
    text += vertices;
    text += "\t}\r\n\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n";
  }
  Open(WriteTemp("large.mqo", text));
  ASSERT_EQ(kObjects, m_file.GetObjectCount());
  MQO_OBJECT header;
  for (int n = 0; n < kObjects; ++n) ASSERT_EQ(1, m_file.ReadObject(header, nullptr, nullptr, n));
  EXPECT_EQ(kObjects, m_file.GetNoteCount());
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  for (int n = 0; n < kObjects; ++n) {
    ASSERT_EQ(1, m_file.ReadObject(header, &positions, &faces, n));
    ASSERT_EQ(kVertices, positions.GetSize());
    EXPECT_FLOAT_EQ(3.75f, positions[kVertices - 1].z);
  }
  EXPECT_EQ(kObjects, m_file.GetNoteCount());
}

// A small object and one whose chunk is too large to keep for the import's
// second read (its arrays could pass the 256 MB the header pass keeps), each
// with a place passed over, in either order; the large one's last vertex
// line is given.
std::string FileWithAnObjectTooLargeToKeep(int vertices, const std::string& lastVertexLine, bool bLargeFirst) {
  const std::string line = "\t\t1.2345 -2.5000 3.7500\r\n";
  const std::string small = "Object \"small\" {\r\n\tunheard 1\r\n\tvertex 3 {\r\n" + line + line + line +
                            "\t}\r\n\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n";
  std::string text = "Metasequoia Document\r\nMaterial 1 {\r\n\t\"m\" col(1 1 1 1)\r\n}\r\n";
  if (!bLargeFirst) text += small;
  text.reserve(text.size() + static_cast<size_t>(vertices) * line.size() + 512);
  text += "Object \"large\" {\r\n\tunheard 1\r\n\tvertex " + std::to_string(vertices) + " {\r\n";
  for (int i = 0; i + 1 < vertices; ++i) text += line;
  text += lastVertexLine + "\t}\r\n\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n";
  if (bLargeFirst) text += small;
  return text;
}

constexpr int kTooLargeVertices = 900000;  // 25-byte lines: 22.5 MB, 270 MB by the shortest lines

// Such an object is parsed again: what its header read told is told once
// all the same, and every read gives the same header and values.
TEST_F(MqoFixture, AnObjectTooLargeToKeepIsToldOnce) {
  constexpr int kVertices = kTooLargeVertices;
  Open(WriteTemp("too_large.mqo", FileWithAnObjectTooLargeToKeep(kVertices, "\t\t1.2345 -2.5000 3.7500\r\n", false)));
  ASSERT_EQ(2, m_file.GetObjectCount());
  MQO_OBJECT header;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(1, m_file.ReadObject(header, nullptr, nullptr, 0));
    ASSERT_EQ(1, m_file.ReadObject(header, nullptr, nullptr, 1));
    EXPECT_EQ(kVertices, header.m_iVertexNum);
    EXPECT_EQ(2, m_file.GetNoteCount());
  }
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  for (int n : {1, 0, 1}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(1, m_file.ReadObject(header, &positions, &faces, n));
    ASSERT_EQ(n == 1 ? kVertices : 3, positions.GetSize());
    EXPECT_EQ(n == 1 ? kVertices : 3, header.m_iVertexNum);
    EXPECT_FLOAT_EQ(3.75f, positions[positions.GetSize() - 1].z);
    ASSERT_EQ(1, faces.GetSize());
    EXPECT_EQ(2, faces[0].V[2]);
    EXPECT_EQ(2, m_file.GetNoteCount());
  }
}

// Its header read parses its values as the read with arrays does: a number
// no float holds refuses it there already, with the fault the import names.
TEST_F(MqoFixture, AnObjectTooLargeToKeepIsRefusedByItsHeaderRead) {
  Open(WriteTemp("too_large_bad.mqo",
                 FileWithAnObjectTooLargeToKeep(kTooLargeVertices, "\t\t1.2345 -2.5000 1e39\r\n", true)));
  MQO_OBJECT header;
  EXPECT_EQ(1, m_file.ReadObject(header, nullptr, nullptr, 1));
  EXPECT_EQ(0, m_file.ReadObject(header, nullptr, nullptr, 0));
  const std::string fault = m_file.GetObjectFault();
  EXPECT_NE(std::string::npos, fault.find("1e39")) << fault;
  const int damages = m_file.GetDamageCount();
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  EXPECT_EQ(0, m_file.ReadObject(header, &positions, &faces, 0));
  EXPECT_EQ(fault, m_file.GetObjectFault());
  EXPECT_EQ(0, positions.GetSize());
  EXPECT_EQ(damages, m_file.GetDamageCount());
}

TEST_F(MqoFixture, LineFeedOnlyFilesReadTheSame) {
  Open(WriteTemp("lf.mqo", StripCr(ReadAll(DataPath("two_objects.mqo")))));
  CArrayBuffer<MQO_MATERIAL> materials;
  ASSERT_EQ(3, m_file.GetMaterialCount());
  m_file.ReadMaterial(materials);
  EXPECT_STREQ("third", materials[2].m_szName);
  EXPECT_STREQ("tex\\wood.bmp", materials[1].m_szTexture);
  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  ASSERT_EQ(1, m_file.ReadObject(object, &positions, &faces, 0));
  EXPECT_EQ(15, object.m_iCornerNum);
  EXPECT_EQ(2, faces[3].m_iMaterial);
}

TEST_F(MqoFixture, BinaryVertexRunsWhateverTheLineEnd) {
  for (const std::string lineEnd : {"\r\n", "\n"}) {
    SCOPED_TRACE(lineEnd.size());
    CMQOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("binary.mqo", BinaryFile(lineEnd)).c_str()));
    EXPECT_EQ(3, file.GetObjectCount());  // the run's bytes are not searched

    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    ASSERT_EQ(1, file.ReadObject(object, &positions, &faces, 1));
    EXPECT_STREQ("binary", object.m_szName);
    ASSERT_EQ(2, positions.GetSize());
    EXPECT_EQ(1.5f, positions[0].x);
    EXPECT_EQ(-2.0f, positions[0].y);
    EXPECT_EQ(3.25f, positions[0].z);
    ASSERT_EQ(1, faces.GetSize());
    EXPECT_EQ(1, faces[0].V[2]);

    // Without arrays the run is passed over and the chunk still closes.
    ASSERT_EQ(1, file.ReadObject(object, nullptr, nullptr, 1));
    EXPECT_EQ(2, object.m_iVertexNum);
    EXPECT_EQ(1, object.m_iFaceNum);
    ASSERT_EQ(1, file.ReadObject(object, nullptr, nullptr, 2));
    EXPECT_EQ(7, object.m_iVisible);
  }
  Open(DataPath("binary_vertices.mqo"));
  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  ASSERT_EQ(1, m_file.ReadObject(object, &positions, &faces, 0));
  ASSERT_EQ(3, positions.GetSize());
  EXPECT_EQ(1.0f, positions[1].x);
  EXPECT_EQ(1.0f, positions[2].y);
  EXPECT_EQ(0.0f, faces[0].UV[1][1]);
}

TEST_F(MqoFixture, Utf8NamesBecomeCodePage932) {
  // "日本" and "材質" in UTF-8; the literals of this test are code page 932.
  const std::string text =
      "Metasequoia Document\r\nFormat Text Ver 1.1\r\nCodePage utf8\r\nMaterial 1 {\r\n"
      "\t\"\xE6\x9D\x90\xE8\xB3\xAA\" col(1 1 1 1) tex(\"\xE6\x97\xA5.bmp\")\r\n}\r\n"
      "Object \"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\x82\" {\r\n\tvisible 15\r\n}\r\n";
  Open(WriteTemp("utf8.mqo", text));
  CArrayBuffer<MQO_MATERIAL> materials;
  m_file.ReadMaterial(materials);
  ASSERT_EQ(1, materials.GetSize());
  EXPECT_STREQ("材質", materials[0].m_szName);
  EXPECT_STREQ("日.bmp", materials[0].m_szTexture);
  MQO_OBJECT object;
  ASSERT_EQ(1, m_file.ReadObject(object, nullptr, nullptr, 0));
  // The last byte of "あ" in UTF-8 lies where code page 932 has first
  // bytes of two-byte characters: no fault in a UTF-8 file.
  EXPECT_STREQ("日本あ", object.m_szName);
  EXPECT_STREQ("", m_file.GetDamage());
}

// A Material chunk that ends before its count (closed early, or cut off with
// the file) holds only the lines it has.
TEST_F(MqoFixture, AMaterialChunkShorterThanItsCountHoldsOnlyItsLines) {
  const std::string head = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 3 {\n";
  const std::string two = "\"a\" col(1 0 0 1) dif(0.8)\n\"b\" col(0 1 0 1) dif(0.5)\n";
  const struct {
    const char* name;
    std::string text;
    int materials;
  } cases[] = {
      {"whole", head + two + "\"c\" col(0 0 1 1)\n}\nObject \"o\" {\n}\n", 3},
      {"closed after two lines", head + two + "}\nObject \"o\" {\n}\n", 2},
      {"closed at once", head + "}\nObject \"o\" {\n}\n", 0},
      {"cut off after two lines", head + two, 2},
      {"cut off inside the third line", head + two + "\"c\" col(0 0", 3},
      {"cut off after the brace", head, 0},
  };
  for (const auto& c : cases) {
    Open(WriteTemp("short_materials.mqo", c.text));
    CArrayBuffer<MQO_MATERIAL> materials;
    m_file.ReadMaterial(materials);
    ASSERT_EQ(c.materials, materials.GetSize()) << c.name;
    if (c.materials >= 2) {
      EXPECT_STREQ("b", materials[1].m_szName) << c.name;
      EXPECT_EQ(1, materials[1].m_iIndex) << c.name;
    }
  }
}

TEST_F(MqoFixture, NamesWithoutCodePageStayAsWritten) {
  Open(WriteTemp("sjis.mqo", "Material 1 {\n\"材質\" col(1 1 1 1)\n}\nObject \"日本\" {\n}\n"));
  CArrayBuffer<MQO_MATERIAL> materials;
  m_file.ReadMaterial(materials);
  EXPECT_STREQ("材質", materials[0].m_szName);
  MQO_OBJECT object;
  ASSERT_EQ(1, m_file.ReadObject(object, nullptr, nullptr, 0));
  EXPECT_STREQ("日本", object.m_szName);
}

// An object whose counts or groups disagree with what its chunk holds is
// refused whole (only its name is kept, for the importer's message), and the
// objects after it read as they are.
TEST_F(MqoFixture, DamagedObjectsAreRefusedWhole) {
  const std::string vertices = " vertex 4 {\n 0 0 0\n 1 0 0\n 1 1 0\n 0 1 0\n }\n";
  const std::string next = "Object \"next\" {\n vertex 1 {\n 7 8 9\n }\n face 1 {\n 3 V(0 0 0) M(0) UV(0 0 0 0 0 0)\n }\n}\n";
  struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"a vertex count the file cannot hold", " vertex 2000000000 {\n 1 2 3\n }\n"},
      {"fewer vertex lines than the count", " vertex 3 {\n 1 2 3\n }\n"},
      {"more vertex lines than the count", " vertex 1 {\n 1 2 3\n 4 5 6\n }\n"},
      {"a negative face count", vertices + " face -5 {\n 3 V(0 1 2)\n }\n"},
      {"fewer faces than the count", vertices + " face 2 {\n 3 V(0 1 2)\n }\n"},
      {"more faces than the count", vertices + " face 1 {\n 3 V(0 1 2)\n 3 V(0 2 3)\n }\n"},
      {"UV with fewer pairs than corners", vertices + " face 1 {\n 3 V(0 1 2) M(0) UV(0 0)\n }\n"},
      {"UV with more pairs than corners", vertices + " face 1 {\n 3 V(0 1 2) UV(0 0 1 0 1 1 0 1)\n }\n"},
      {"V with fewer indices than corners", vertices + " face 1 {\n 4 V(0 1 2) M(0)\n }\n"},
      {"M with two numbers", vertices + " face 1 {\n 3 V(0 1 2) M(0 1)\n }\n"},
      {"a group that never closes", vertices + " face 1 {\n 3 V(0 1 2) UV(0 0 1 0 1\n }\n"},
      {"an attribute group that never closes", vertices + " face 1 {\n 3 V(0 1 2) COL(1\n }\n"},
      {"a binary run whose size disagrees", " BVertex 1 {\n Vector 1 [13]\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\n }\n"},
      {"a binary count the file cannot hold", " BVertex 1 {\n Vector 2000000000 [-100]\n\x01\x02\n }\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMQOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("damaged.mqo", "Object \"bad\" {\n" + c.body + "}\n" + next).c_str()));
    ASSERT_EQ(2, file.GetObjectCount());
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    EXPECT_EQ(0, file.ReadObject(object, &positions, &faces, 0));
    EXPECT_STREQ("bad", object.m_szName);
    EXPECT_EQ(0, object.m_iVertexNum);
    EXPECT_EQ(0, object.m_iFaceNum);
    EXPECT_EQ(0, positions.GetSize());
    EXPECT_EQ(0, faces.GetSize());
    EXPECT_EQ(0, file.ReadObject(object, nullptr, nullptr, 0));  // the header pass refuses it too

    ASSERT_EQ(1, file.ReadObject(object, &positions, &faces, 1));
    EXPECT_STREQ("next", object.m_szName);
    ASSERT_EQ(1, positions.GetSize());
    EXPECT_EQ(7.0f, positions[0].x);
    ASSERT_EQ(1, faces.GetSize());
    EXPECT_EQ(3u, faces[0].m_dwVertexNum);
  }

  // A sound object of the same shapes reads whole.
  CMQOFile file;
  ASSERT_EQ(1, file.OpenRead(WriteTemp("sound.mqo", "Object \"good\" {\n" + vertices +
                                                         " face 2 {\n 3 V(0 1 2) M(0) UV(0 0 1 0 1 1) COL(5)\n"
                                                         " 4 V(0 1 2 3) UV(0 0 1 0 1 1 0 1)\n }\n}\n")
                                    .c_str()));
  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  ASSERT_EQ(1, file.ReadObject(object, &positions, &faces, 0));
  EXPECT_EQ(4, positions.GetSize());
  ASSERT_EQ(2, faces.GetSize());
  EXPECT_EQ(7, object.m_iCornerNum);
  EXPECT_EQ(1.0f, faces[1].UV[2][1]);

  Open(WriteTemp("materials.mqo", "Material 1000000 {\n\"m\"\n}\n"));
  EXPECT_EQ(-1, m_file.GetMaterialCount());
}

// The code page is looked for once per file, not once per object: reading
// every object of a file of many small objects re-reads no part of it.
TEST_F(MqoFixture, ManySmallObjectsReadInOnePass) {
  std::string text = "Metasequoia Document\r\nFormat Text Ver 1.1\r\nCodePage utf8\r\nMaterial 1 {\r\n\"m\"\r\n}\r\n";
  const int iObjects = 3000;
  for (int i = 0; i < iObjects; ++i) {
    text += "Object \"\xE6\x97\xA5" + std::to_string(i) +
            "\" {\r\n\tvertex 3 {\r\n\t\t0 0 0\r\n\t\t1 0 0\r\n\t\t0 1 0\r\n\t}\r\n\tface 1 {\r\n\t\t3 V(0 1 2) M(0)\r\n\t}\r\n}\r\n";
  }
  Open(WriteTemp("many.mqo", text));
  ASSERT_EQ(iObjects, m_file.GetObjectCount());
  const long long llBefore = m_file.GetBytesRead();
  for (int i = 0; i < iObjects; ++i) {
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    ASSERT_EQ(1, m_file.ReadObject(object, &positions, &faces, i));
    ASSERT_EQ(("日" + std::to_string(i)), std::string(object.m_szName));
  }
  // Reading the objects in order reads the file about once more.
  EXPECT_LT(m_file.GetBytesRead() - llBefore, static_cast<long long>(text.size()) * 2);
}

TEST_F(MqoFixture, EveryCutOfAFileReadsWithoutFault) {
  const std::string full = ReadAll(DataPath("two_objects.mqo")) + BinaryFile("\r\n");
  for (size_t length = 0; length <= full.size(); length += 7) {
    CMQOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("cut.mqo", full.substr(0, length)).c_str()));
    CArrayBuffer<MQO_MATERIAL> materials;
    if (file.GetMaterialCount() > 0) file.ReadMaterial(materials);
    const int objects = file.GetObjectCount();
    for (int i = 0; i <= objects; ++i) {
      MQO_OBJECT object;
      CArrayBuffer<CVector3> positions;
      CArrayBuffer<MQO_FACE> faces;
      file.ReadObject(object, &positions, &faces, i);
      EXPECT_LE(positions.GetSize(), static_cast<int>(length));
      EXPECT_LE(faces.GetSize(), static_cast<int>(length));
    }
  }
}

TEST_F(MqoFixture, ReadTokenExDeliversTheBlanksOutsideTheMask) {
  Open(WriteTemp("mask.mqo", "a;b \n c\r\nd"));
  CArrayBuffer<BYTE> buffer;
  std::string seen;
  for (int i = 0; i < 10; ++i) {
    const int more = m_file.ReadTokenEx(buffer, 0, 11);
    seen += std::string(reinterpret_cast<const char*>(buffer.GetData())) + "|";
    if (!more) break;
  }
  EXPECT_EQ("a;b|\n|c|\n|d|", seen);
}

// A binary vertex run holds IEEE floats as they are: nan or infinity in any
// one coordinate refuses the object, with the vertex named; the largest
// finite values are positions like any other.
TEST_F(MqoFixture, BinaryVerticesOfNanOrInfinityAreRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float max = std::numeric_limits<float>::max();
  struct Case {
    int coordinate;  // of the second vertex
    float value;
    bool refused;
  };
  const Case cases[] = {{0, nan, true},  {1, nan, true},  {2, nan, true},    {0, inf, true},   {1, -inf, true},
                        {2, inf, true},  {0, max, false}, {1, -max, false}, {2, 1e-45f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coordinate) + " " + std::to_string(c.value));
    float values[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    values[3 + c.coordinate] = c.value;
    const std::string text = "Object \"v\" {\n\tBVertex 2 {\n\t\tVector 2 [24]\n" + LittleEndianVectors(values, 6) +
                             "\n\t}\n}\nEof\n";
    CMQOFile file;
    ASSERT_EQ(1, file.OpenRead(WriteTemp("nan.mqo", text).c_str()));
    MQO_OBJECT object;
    CArrayBuffer<CVector3> positions;
    CArrayBuffer<MQO_FACE> faces;
    EXPECT_EQ(c.refused ? 0 : 1, file.ReadObject(object, &positions, &faces, 0));
    if (c.refused) {
      EXPECT_EQ(0, positions.GetSize());
      EXPECT_NE(std::string(file.GetObjectFault()).find("頂点 1 の座標が数値ではありません"), std::string::npos)
          << file.GetObjectFault();
    } else {
      ASSERT_EQ(2, positions.GetSize());
      EXPECT_EQ(c.value, (&positions[1].x)[c.coordinate]);
    }
  }
}

// Names longer than their fields are cut between two characters, never
// after the first byte of a two-byte one, whether the file is code page 932
// or UTF-8 (converted first): object, material and texture names alike.
TEST_F(MqoFixture, LongNamesAreCutBetweenCharacters) {
  for (const bool utf8 : {false, true}) {
    for (const int lead : {1, 2}) {
      SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "932") + ", " + std::to_string(lead) + " ASCII bytes first");
      std::string name(static_cast<size_t>(lead), 'a');
      for (int i = 0; i < 150; ++i) name += utf8 ? "\xE3\x81\x82" : "\x82\xA0";  // あ
      const std::string text = std::string("Metasequoia Document\nFormat Text Ver 1.1\n") +
                               (utf8 ? "CodePage utf8\n" : "") + "Material 1 {\n\"" + name + "\" col(1 1 1 1) tex(\"" +
                               name + "\")\n}\nObject \"" + name + "\" {\n\tvisible 15\n}\nEof\n";
      Open(WriteTemp("long_names.mqo", text));
      CArrayBuffer<MQO_MATERIAL> materials;
      m_file.ReadMaterial(materials);
      ASSERT_EQ(1, materials.GetSize());
      MQO_OBJECT object;
      ASSERT_EQ(1, m_file.ReadObject(object, nullptr, nullptr, 0));
      // 255 bytes hold the ASCII bytes and as many whole characters as fit.
      std::string expected(static_cast<size_t>(lead), 'a');
      while (expected.size() + 2 <= 255) expected += "\x82\xA0";
      EXPECT_EQ(expected, std::string(object.m_szName));
      EXPECT_EQ(expected, std::string(materials[0].m_szName));
      EXPECT_EQ(expected, std::string(materials[0].m_szTexture));
      EXPECT_STREQ("", m_file.GetDamage());
    }
  }
}
