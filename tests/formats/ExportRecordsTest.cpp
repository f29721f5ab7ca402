#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "ExportRecords.h"

namespace {

// Bytes from one element of an array to the next: a plug-in steps through
// the elements by the size each one carries.
template <class T>
int Stride(const T* elements) {
  return static_cast<int>(reinterpret_cast<const char*>(&elements[1]) - reinterpret_cast<const char*>(&elements[0]));
}

}  // namespace

// The records holding pointers carry their real size, the one elements are
// spaced by; the leaf records keep the fixed sizes the plug-ins are built on.
TEST(ExportRecords, InitialisersSizeEveryRecordAndHeader) {
  EXPORT_DATA data;
  std::memset(&data, 0xCD, sizeof(data));
  ASSERT_EQ(1, InitExportData(&data));
  EXPECT_GT(data.m_iSize, 0);
  ASSERT_NE(nullptr, data.m_pdtLMesh);
  EXPECT_STREQ("", data.m_pdtLMesh->m_szName);
  // Headers that no initialiser has run on yet are all zero.
  EXPECT_EQ(0, data.m_pdtMeshArray->m_iSize);
  EXPECT_EQ(nullptr, data.m_pdtMeshArray->m_pData);

  ASSERT_EQ(1, InitExportMeshArray(data.m_pdtMeshArray, 2));
  EXPECT_GT(data.m_pdtMeshArray->m_iSize, 0);
  EXPECT_EQ(2, data.m_pdtMeshArray->m_iNum);
  EXPORT_MESH* meshes = GetExportElements<EXPORT_MESH>(data.m_pdtMeshArray);
  EXPECT_EQ(Stride(meshes), meshes[0].m_iSize);
  EXPECT_EQ(meshes[1].m_iSize, meshes[0].m_iSize);
  EXPECT_EQ(data.m_pdtLMesh->m_iSize, meshes[0].m_iSize);
  EXPORT_MESH& mesh = meshes[1];
  ASSERT_EQ(1, InitExportVertexArray(mesh.m_pdtVertexArray, 3, 2));
  EXPECT_EQ(2, mesh.m_pdtVertexArray->m_iJointNum);
  EXPORT_VERTEX& v = mesh.m_pdtVertexArray->m_pdtVertex[2];
  EXPECT_EQ(Stride(mesh.m_pdtVertexArray->m_pdtVertex), v.m_iSize);
  v.m_piJointId[1] = 4;  // both influence arrays hold two entries
  v.m_pfWeight[1] = 0.5f;
  // Each vertex has influences of its own, zeroed.
  EXPECT_EQ(0, mesh.m_pdtVertexArray->m_pdtVertex[1].m_piJointId[1]);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) mesh.m_pdtVertexArray->m_pdtVertex[i].m_piJointId[k] = 10 * i + k;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_EQ(10 * i + k, mesh.m_pdtVertexArray->m_pdtVertex[i].m_piJointId[k]);
  ASSERT_EQ(1, InitExportTexUVArray(mesh.m_pdtTexUVArray, 3));
  mesh.m_pdtTexUVArray->m_pfUV[5] = 1.0f;
  ASSERT_EQ(1, InitExportFaceArray(mesh.m_pdtFaceArray, 2));
  const EXPORT_FACE* faces = GetExportElements<EXPORT_FACE>(mesh.m_pdtFaceArray);
  EXPECT_EQ(84, faces[1].m_iSize);
  EXPECT_EQ(84, Stride(faces));
  EXPECT_EQ(0, faces[0].m_iVertex[3]);

  ASSERT_EQ(1, InitExportJointArray(data.m_pdtJointArray, 2));
  EXPORT_JOINT* joints = GetExportElements<EXPORT_JOINT>(data.m_pdtJointArray);
  EXPECT_EQ(Stride(joints), joints[1].m_iSize);
  EXPORT_JOINT& joint = joints[0];
  ASSERT_EQ(1, InitExportIntArray(joint.m_pdtChildArray, 2));
  ASSERT_EQ(1, InitExportJointMotionArray(joint.m_pdtMotionArray, 1));
  EXPORT_JOINTMOTION& motion = GetExportElements<EXPORT_JOINTMOTION>(joint.m_pdtMotionArray)[0];
  ASSERT_EQ(1, InitExportKeyFrameArray(motion.m_pdtKeyFrameArray, 2));
  EXPECT_EQ(68, GetExportElements<EXPORT_KEYFRAME>(motion.m_pdtKeyFrameArray)[1].m_iSize);
  EXPECT_EQ(68, Stride(GetExportElements<EXPORT_KEYFRAME>(motion.m_pdtKeyFrameArray)));

  ASSERT_EQ(1, InitExportMotionArray(data.m_pdtMotionArray, 0));
  EXPECT_EQ(data.m_pdtMeshArray->m_iSize, data.m_pdtMotionArray->m_iSize);
  EXPECT_EQ(0, data.m_pdtMotionArray->m_iNum);
  EXPECT_EQ(nullptr, data.m_pdtMotionArray->m_pData);
  ASSERT_EQ(1, InitExportMaterialArray(data.m_pdtMaterialArray, 2));
  const EXPORT_MATERIAL& material = GetExportElements<EXPORT_MATERIAL>(data.m_pdtMaterialArray)[0];
  EXPECT_EQ(612, material.m_iSize);
  EXPECT_EQ(612, Stride(&material));
  EXPORT_ARRAY motions{};
  ASSERT_EQ(1, InitExportMotionArray(&motions, 2));
  EXPECT_EQ(284, GetExportElements<EXPORT_MOTION>(&motions)[1].m_iSize);
  EXPECT_EQ(284, Stride(GetExportElements<EXPORT_MOTION>(&motions)));
  FreeExportMotionArray(&motions);
  EXPECT_EQ(0, material.m_byTexture);
  EXPECT_STREQ("", material.m_szTexture);

  FreeExportData(&data);
  EXPECT_EQ(nullptr, data.m_pdtMeshArray);
  EXPECT_EQ(nullptr, data.m_pdtLMesh);
}

TEST(ExportRecords, AnEmptyTreeReleasesCleanly) {
  EXPORT_DATA data{};
  ASSERT_EQ(1, InitExportData(&data));
  ASSERT_EQ(1, InitExportMeshArray(data.m_pdtMeshArray, 0));
  ASSERT_EQ(1, InitExportJointArray(data.m_pdtJointArray, 0));
  FreeExportData(&data);
  FreeExportData(&data);  // a second release finds nothing left
  EXPECT_EQ(nullptr, data.m_pdtJointArray);
}

// A header may come with anything in it (a record on the stack): an empty
// array leaves it pointing at nothing, and a released one reads empty, so a
// second release finds nothing to free.
TEST(ExportRecords, NegativeCountsBuildEmptyArrays) {
  EXPORT_ARRAY array;
  std::memset(&array, 0xAB, sizeof(array));
  EXPECT_EQ(1, InitExportFaceArray(&array, -5));
  EXPECT_EQ(0, array.m_iNum);
  EXPECT_EQ(nullptr, array.m_pData);
  EXPORT_TEXUVARRAY uvs;
  std::memset(&uvs, 0xAB, sizeof(uvs));
  EXPECT_EQ(1, InitExportTexUVArray(&uvs, 0));
  EXPECT_EQ(0, uvs.m_iNum);
  EXPECT_EQ(nullptr, uvs.m_pfUV);
  EXPECT_EQ(1, InitExportFaceArray(&array, 2));
  FreeExportFaceArray(&array);
  EXPECT_EQ(0, array.m_iNum);
  EXPECT_EQ(nullptr, array.m_pData);
  FreeExportFaceArray(&array);
  EXPORT_JOINT joint;
  ASSERT_EQ(1, InitExportJoint(&joint));
  ASSERT_EQ(1, InitExportIntArray(joint.m_pdtChildArray, 3));
  FreeExportJoint(&joint);
  EXPECT_EQ(nullptr, joint.m_pdtChildArray);
  EXPECT_EQ(nullptr, joint.m_pdtMotionArray);
  FreeExportJoint(&joint);
  EXPORT_VERTEXARRAY vertices{};
  EXPECT_EQ(1, InitExportVertexArray(&vertices, -1, -2));
  EXPECT_EQ(0, vertices.m_iNum);
  EXPECT_EQ(0, vertices.m_iJointNum);
  // One vertex is the first count that allocates; a block whose size does
  // not fit the address space is refused, with nothing below the header.
  EXPECT_EQ(1, InitExportVertexArray(&vertices, 1, 2));
  EXPECT_EQ(1, vertices.m_iNum);
  vertices.m_pdtVertex[0].m_pfWeight[1] = 1.0f;
  FreeExportVertexArray(&vertices);
  EXPECT_EQ(0, InitExportVertexArray(&vertices, INT_MAX, INT_MAX));
  EXPECT_EQ(0, vertices.m_iNum);
  EXPECT_EQ(nullptr, vertices.m_pdtVertex);
  // Vertices without influences point at none.
  EXPECT_EQ(1, InitExportVertexArray(&vertices, 2, 0));
  EXPECT_EQ(2, vertices.m_iNum);
  EXPECT_EQ(nullptr, vertices.m_pdtVertex[1].m_piJointId);
  EXPECT_EQ(nullptr, vertices.m_pdtVertex[1].m_pfWeight);
  EXPECT_EQ(static_cast<int>(sizeof(EXPORT_VERTEX)), vertices.m_pdtVertex[1].m_iSize);
  FreeExportVertexArray(&vertices);
}

TEST(ExportRecords, TextsAreCutToTheirFieldAndTerminated) {
  char field[4];
  SetExportText(field, sizeof(field), "abcdef");
  EXPECT_STREQ("abc", field);
  SetExportText(field, sizeof(field), nullptr);
  EXPECT_STREQ("", field);
  // Between two characters: "a" and a two-byte character fill the field's
  // three bytes; a two-byte character that would end on its NUL goes whole.
  SetExportText(field, sizeof(field), "a表b");
  EXPECT_STREQ("a表", field);
  SetExportText(field, sizeof(field), "ab表");
  EXPECT_STREQ("ab", field);
}

// A vertex of an array may be released alone, first or not: its pointers go,
// the other vertices keep their influences and the array still frees whole.
// A vertex of its own gets its influences freed, once.
TEST(ExportRecords, ReleasingOneVertexIsSafeInAnArrayAndAlone) {
  for (int released : {0, 1, 2}) {
    SCOPED_TRACE(released);
    EXPORT_VERTEXARRAY vertices{};
    ASSERT_EQ(1, InitExportVertexArray(&vertices, 3, 2));
    for (int i = 0; i < 3; ++i) {
      vertices.m_pdtVertex[i].m_piJointId[1] = i + 1;
      vertices.m_pdtVertex[i].m_pfWeight[1] = 0.5f * static_cast<float>(i);
    }
    FreeExportVertex(&vertices.m_pdtVertex[released]);
    EXPECT_EQ(nullptr, vertices.m_pdtVertex[released].m_piJointId);
    EXPECT_EQ(nullptr, vertices.m_pdtVertex[released].m_pfWeight);
    for (int i = 0; i < 3; ++i) {
      if (i == released) continue;
      EXPECT_EQ(i + 1, vertices.m_pdtVertex[i].m_piJointId[1]);
      EXPECT_EQ(0.5f * static_cast<float>(i), vertices.m_pdtVertex[i].m_pfWeight[1]);
    }
    FreeExportVertexArray(&vertices);
    EXPECT_EQ(nullptr, vertices.m_pdtVertex);
    EXPECT_EQ(0, vertices.m_iNum);
  }

  EXPORT_VERTEX alone;
  ASSERT_EQ(1, InitExportVertex(&alone, 2));
  alone.m_piJointId[1] = 3;
  FreeExportVertex(&alone);
  EXPECT_EQ(nullptr, alone.m_piJointId);
  EXPECT_EQ(nullptr, alone.m_pfWeight);
  FreeExportVertex(&alone);  // nothing left to free
}

// Where a motion is sampled: the grid below its length, its length, and the
// keys of every joint from 0 to its length. Each check on both sides of its
// boundary: the length on the grid and one past it, a key at 0 and at -1, a
// key at the length and one past it (left by a shortened motion).
TEST(ExportRecords, AMotionIsSampledOnTheGridAtItsEndAndAtItsKeysAndNowhereElse) {
  struct Case {
    int length, step;
    std::vector<int> keys;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {10, 2, {}, {0, 2, 4, 6, 8, 10}},
      {11, 2, {}, {0, 2, 4, 6, 8, 10, 11}},  // the end is neither a key nor on the grid
      {1, 2, {}, {0, 1}},
      {0, 2, {}, {0}},
      {-1, 2, {}, {0}},  // no keys at all
      {30, 100, {}, {0, 30}},
      {99, 100, {}, {0, 99}},
      {100, 100, {}, {0, 100}},
      {101, 100, {}, {0, 100, 101}},
      {3, 1, {}, {0, 1, 2, 3}},
      {2, 0, {}, {0, 1, 2}},  // a step below 1 is taken as 1
      {10, 2, {5, 10, 11, -1, 0, 5, 3}, {0, 2, 3, 4, 5, 6, 8, 10}},
      {10, 4, {12, 10}, {0, 4, 8, 10}},
      {11, 2, {11}, {0, 2, 4, 6, 8, 10, 11}},
      {0, 2, {0, 1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "length " << c.length << " step " << c.step);
    EXPECT_EQ(MakeExportSampleFrames(c.length, c.step, c.keys), c.frames);
  }
}
