// Reads a QRL file back and checks it against the format as it stands on its
// own: the header's counts agree with the sections behind it and the file
// ends right after them, reserved bytes are zero, texts end inside their
// fields with zeros behind, and every index points into its section.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace plugintest {

// Parses a byte string in one front-to-back pass into plain structs, raising test failures on the
// way. ReadQrl builds a CQrlReader, whose Read takes the counts from the header and then walks
// vertices, UVs, faces, materials, joints and motions in that order. The shared offset m_at marks
// the next record, and each record reader moves it on by that record's size. A wrong value is
// reported and reading goes on, while a file too short for its next part ends the pass with what
// was read so far. Motions are checked against the joints already read, so joints must come first.
struct QrlVertexRead {
  float pos[3];
  int joint[2];
  float weight[2];
};

struct QrlFaceRead {
  int corners;
  int vertex[4];
  int uv[4];
  int material;
  int role;
};

struct QrlMaterialRead {
  int texture;
  std::string textureName;
  int color[4];
};

struct QrlJointRead {
  int id;
  int parent;
  int children[10];
  float invRest[16];
  std::string name;
};

struct QrlKeyRead {
  int frame;
  float matrix[16];
};

struct QrlTrackRead {
  int joint;
  std::vector<QrlKeyRead> keys;
};

struct QrlMotionRead {
  int length;
  std::string name;
  std::vector<QrlTrackRead> tracks;
};

// The counts come from the header and the vectors from the sections, so after an early stop a
// vector can be shorter than its count. The zero initialisers matter because Read returns this
// struct untouched when even the header does not fit.
struct QrlFileRead {
  int vertexCount = 0, uvCount = 0, faceCount = 0, materialCount = 0, jointCount = 0, motionCount = 0;
  float sphere[4] = {};
  float boxMin[3] = {}, boxMax[3] = {};
  std::string meshName;
  std::vector<QrlVertexRead> vertices;
  std::vector<std::pair<float, float>> uvs;
  std::vector<QrlFaceRead> faces;
  std::vector<QrlMaterialRead> materials;
  std::vector<QrlJointRead> joints;
  std::vector<QrlMotionRead> motions;
};

// Good for one Read: the first length check counts from m_at, which must still be 0.
class CQrlReader {
 public:
  explicit CQrlReader(const std::string& bytes) : m_bytes(bytes) {}

  // The file's content; failures are reported to the running test.
  QrlFileRead Read() {
    QrlFileRead f;
    if (!Need(112 + 152, "header and information")) return f;
    ExpectZero(0, 6, "header reserved");
    EXPECT_EQ(U16(6), 101) << "format number";
    f.vertexCount = U16(8);
    f.uvCount = U16(10);
    f.faceCount = U16(12);
    f.materialCount = U8(14);
    f.jointCount = U8(15);
    f.motionCount = U8(16);
    EXPECT_EQ(U8(17), 0) << "extra records";
    ExpectZero(18, 94, "header reserved");
    m_at = 112;
    ReadInfo(f);
    // One check covers all sections with fixed record sizes, so their readers index the bytes
    // without checking again. Motions vary in length and check themselves piece by piece.
    if (!Need(static_cast<size_t>(f.vertexCount) * 36 + f.uvCount * 8 + f.faceCount * 22 + f.materialCount * 76 +
                  f.jointCount * 100,
              "sections"))
      return f;
    for (int i = 0; i < f.vertexCount; ++i) f.vertices.push_back(ReadVertex());
    for (int i = 0; i < f.uvCount; ++i, m_at += 8) f.uvs.emplace_back(F32(m_at), F32(m_at + 4));
    for (int i = 0; i < f.faceCount; ++i) f.faces.push_back(ReadFace(f));
    for (int i = 0; i < f.materialCount; ++i) f.materials.push_back(ReadMaterial());
    for (int i = 0; i < f.jointCount; ++i) f.joints.push_back(ReadJoint());
    for (int m = 0; m < f.motionCount; ++m) {
      // A cut-off motion is not appended, and returning here skips the end-of-file check, which
      // would only repeat the failure.
      if (!ReadMotion(f)) return f;
    }
    EXPECT_EQ(m_at, m_bytes.size()) << "bytes after the last section";
    return f;
  }

 private:
  bool Need(size_t count, const char* what) {
    if (m_at + count <= m_bytes.size()) return true;
    ADD_FAILURE() << "the file ends inside " << what;
    return false;
  }
  // Goes through unsigned char because plain char may be signed: 0xFF has to read as 255, not -1.
  int U8(size_t at) const { return static_cast<unsigned char>(m_bytes[at]); }
  int U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  // Assembles the bits low byte first, whatever the host's byte order: 00 00 80 3F gives
  // 0x3F800000, which is 1.0f.
  float F32(size_t at) const {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(U8(at + i)) << (8 * i);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  void ExpectZero(size_t at, size_t count, const char* what) const {
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(U8(at + i), 0) << what << " at byte " << at + i;
  }
  // A text field: terminated inside the field, zero behind the NUL.
  std::string Text(size_t at, size_t field, const char* what) const {
    const std::string raw = m_bytes.substr(at, field);
    const size_t end = raw.find('\0');
    if (end == std::string::npos) {
      ADD_FAILURE() << what << " has no NUL in its field";
      return raw;
    }
    // Starts at the NUL itself: for "ab" in a field of 30, bytes 2 to 29 must be zero.
    ExpectZero(at + end, field - end, what);
    return raw.substr(0, end);
  }

  void ReadInfo(QrlFileRead& f) {
    const size_t at = m_at;
    for (int i = 0; i < 4; ++i) {
      f.sphere[i] = F32(at + 4 * i);
      // Compared as floats, so a NaN fails here even when both copies hold the same bytes.
      EXPECT_EQ(F32(at + 76 + 4 * i), f.sphere[i]) << "second copy of the sphere";
    }
    for (int i = 0; i < 3; ++i) {
      f.boxMin[i] = F32(at + 28 + 4 * i);
      f.boxMax[i] = F32(at + 40 + 4 * i);
      EXPECT_EQ(F32(at + 52 + 4 * i), f.boxMin[i]) << "second copy of the box";
      EXPECT_EQ(F32(at + 64 + 4 * i), f.boxMax[i]) << "second copy of the box";
    }
    ExpectZero(at + 16, 12, "information reserved");
    ExpectZero(at + 92, 28, "information reserved");
    f.meshName = Text(at + 120, 30, "mesh name");
    ExpectZero(at + 150, 2, "information reserved");
    m_at += 152;
  }

  QrlVertexRead ReadVertex() {
    QrlVertexRead v;
    for (int i = 0; i < 3; ++i) v.pos[i] = F32(m_at + 4 * i);
    ExpectZero(m_at + 12, 12, "vertex reserved");
    v.joint[0] = U8(m_at + 24);
    v.joint[1] = U8(m_at + 25);
    ExpectZero(m_at + 26, 2, "vertex reserved");
    v.weight[0] = F32(m_at + 28);
    v.weight[1] = F32(m_at + 32);
    m_at += 36;
    return v;
  }

  QrlFaceRead ReadFace(const QrlFileRead& f) {
    QrlFaceRead face;
    face.corners = U8(m_at);
    EXPECT_TRUE(face.corners == 3 || face.corners == 4) << "corner count " << face.corners;
    ExpectZero(m_at + 1, 1, "face reserved");
    for (int i = 0; i < 4; ++i) {
      face.vertex[i] = U16(m_at + 2 + 2 * i);
      face.uv[i] = U16(m_at + 10 + 2 * i);
      // The loop runs over the four stored slots, not the corner count, so a bad count cannot
      // overrun the arrays. For a triangle, slot 3 must hold zeros.
      if (i >= face.corners) {
        EXPECT_EQ(face.vertex[i], 0) << "unused corner";
        EXPECT_EQ(face.uv[i], 0) << "unused corner";
        continue;
      }
      EXPECT_LT(face.vertex[i], f.vertexCount) << "vertex index";
      // Without UVs no index could be below the count, so the check would fail on every face.
      if (f.uvCount > 0) {
        EXPECT_LT(face.uv[i], f.uvCount) << "UV index";
      }
    }
    face.material = U8(m_at + 18);
    face.role = U8(m_at + 19);
    EXPECT_LT(face.material, f.materialCount) << "material index";
    EXPECT_LE(face.role, 3) << "material role";
    ExpectZero(m_at + 20, 2, "face reserved");
    m_at += 22;
    return face;
  }

  QrlMaterialRead ReadMaterial() {
    QrlMaterialRead m;
    m.texture = U8(m_at);
    m.textureName = Text(m_at + 1, 64, "texture name");
    if (m.texture != 1) {
      EXPECT_EQ(m.textureName, "") << "texture name without a texture";
    }
    for (int i = 0; i < 4; ++i) m.color[i] = U8(m_at + 65 + i);
    ExpectZero(m_at + 69, 7, "material reserved");
    m_at += 76;
    return m;
  }

  QrlJointRead ReadJoint() {
    QrlJointRead j;
    j.id = U8(m_at);
    j.parent = U8(m_at + 1);
    for (int i = 0; i < 10; ++i) j.children[i] = U8(m_at + 2 + i);
    for (int i = 0; i < 16; ++i) {
      j.invRest[i] = F32(m_at + 12 + 4 * i);
      // Elements 0 to 11 and 15 must match the identity, whose ones sit at 0, 5, 10 and 15. Only
      // 12 to 14, the translation, may differ.
      if (i < 12 || i == 15) {
        EXPECT_EQ(j.invRest[i], i % 5 == 0 ? 1.0f : 0.0f) << "inverse rest element " << i;
      }
    }
    ExpectZero(m_at + 76, 2, "joint reserved");
    j.name = Text(m_at + 78, 22, "joint name");
    // Stricter than the field: 21 characters and a NUL would fit into its 22 bytes, but 20 is the
    // limit.
    EXPECT_LE(j.name.size(), 20u) << "joint name";
    m_at += 100;
    return j;
  }

  bool ReadMotion(QrlFileRead& f) {
    if (!Need(36, "a motion")) return false;
    QrlMotionRead motion;
    const int tracks = U8(m_at);
    EXPECT_EQ(tracks, f.jointCount) << "one track per joint";
    ExpectZero(m_at + 1, 1, "motion reserved");
    motion.length = U16(m_at + 2);
    motion.name = Text(m_at + 4, 32, "motion name");
    m_at += 36;
    // Starting from 0 means a motion without keys must have length 0. Keys at frames 0, 10 and 5
    // require length 10, as their order is not checked.
    int largest = 0;
    for (int t = 0; t < tracks; ++t) {
      if (!Need(8, "a track")) return false;
      QrlTrackRead track;
      track.joint = U8(m_at);
      // The track count comes from the file and a mismatch above does not stop the loop, so this
      // guard keeps surplus tracks from indexing past f.joints.
      if (t < f.jointCount) {
        EXPECT_EQ(track.joint, f.joints[t].id) << "tracks in joint order";
      }
      ExpectZero(m_at + 1, 1, "track reserved");
      const int keys = U16(m_at + 2);
      EXPECT_EQ(U16(m_at + 4), 0) << "track items";
      ExpectZero(m_at + 6, 2, "track reserved");
      m_at += 8;
      // Checked for all keys of the track at once, 68 bytes each: a frame number, two reserved
      // bytes and 16 floats.
      if (!Need(static_cast<size_t>(keys) * 68, "a track's keys")) return false;
      for (int k = 0; k < keys; ++k) {
        QrlKeyRead key;
        key.frame = U16(m_at);
        ExpectZero(m_at + 2, 2, "key reserved");
        for (int i = 0; i < 16; ++i) key.matrix[i] = F32(m_at + 4 + 4 * i);
        if (key.frame > largest) largest = key.frame;
        track.keys.push_back(key);
        m_at += 68;
      }
      motion.tracks.push_back(track);
    }
    EXPECT_EQ(motion.length, largest) << "motion length is its largest key frame";
    f.motions.push_back(motion);
    return true;
  }

  // A reference, not a copy: the string must outlive the reader. ReadQrl meets this even for a
  // temporary, since the reader is gone when it returns and the result owns its texts.
  const std::string& m_bytes;
  size_t m_at = 0;
};

inline QrlFileRead ReadQrl(const std::string& bytes) { return CQrlReader(bytes).Read(); }

}  // namespace plugintest
