#include <gtest/gtest.h>

#include <cstring>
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
      "Object \"\xE6\x97\xA5\xE6\x9C\xAC\" {\r\n\tvisible 15\r\n}\r\n";
  Open(WriteTemp("utf8.mqo", text));
  CArrayBuffer<MQO_MATERIAL> materials;
  m_file.ReadMaterial(materials);
  ASSERT_EQ(1, materials.GetSize());
  EXPECT_STREQ("材質", materials[0].m_szName);
  EXPECT_STREQ("日.bmp", materials[0].m_szTexture);
  MQO_OBJECT object;
  ASSERT_EQ(1, m_file.ReadObject(object, nullptr, nullptr, 0));
  EXPECT_STREQ("日本", object.m_szName);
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

TEST_F(MqoFixture, DamagedCountsAreBoundedByTheFile) {
  const std::string text =
      "Material 1 {\n\"m\"\n}\n"
      "Object \"a\" {\n vertex 2000000000 {\n 1 2 3\n }\n face 2000000000 {\n 3 V(0 0 0)\n }\n}\n"
      "Object \"b\" {\n BVertex 1 {\n Vector 2000000000 [-100]\n\x01\x02\n }\n}\n";
  Open(WriteTemp("counts.mqo", text));
  MQO_OBJECT object;
  CArrayBuffer<CVector3> positions;
  CArrayBuffer<MQO_FACE> faces;
  ASSERT_EQ(1, m_file.ReadObject(object, &positions, &faces, 0));
  EXPECT_LT(positions.GetSize(), 100);
  EXPECT_LT(faces.GetSize(), 100);
  EXPECT_EQ(positions.GetSize(), object.m_iVertexNum);
  ASSERT_EQ(1, m_file.ReadObject(object, &positions, &faces, 1));
  EXPECT_LT(positions.GetSize(), 10);
  EXPECT_EQ(2, m_file.GetObjectCount());

  Open(WriteTemp("materials.mqo", "Material 1000000 {\n\"m\"\n}\n"));
  EXPECT_EQ(-1, m_file.GetMaterialCount());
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
