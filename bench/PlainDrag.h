// What the plain programs on several threads add to BareGL.h: OpenGL
// contexts of their own, on their own or in one share group (a buffer
// object uploaded in one is drawn from in all), and a plain linear-blend
// skinning of a character's
// vertex records split over threads, writing the interleaved positions and
// normals that IndexedCharacter uploads.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "JointContainer.h"
#include "ListWalk.h"
#include "Math3D.h"
#include "MeshContainer.h"
#include "Pose.h"

namespace bench_gl {

// Contexts on Mesa's surfaceless EGL display (the one the platform draws
// on, so the same software rasteriser), each on its own or every one sharing
// the first one's objects. They are made through EGL itself: the platform's
// WGL offers no share groups, and it keeps its own contexts' threads from
// making resources while another draws (a thread that makes a context
// current waits until the others have finished their scenes), which a plain
// program whose threads never finish a scene but by reading it back would
// run into at every frame. None of them is known to WGL, whose bookkeeping
// of drawing calls leaves them alone. Each is made current on one thread at
// a time, without a surface: the programs draw into framebuffer objects.
class PlainContexts {
 public:
  enum class Sharing { None, OneGroup };

  PlainContexts(int count, Sharing sharing) {
    m_Display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // The display is the platform's too: initialising it again is harmless,
    // and it is never terminated here.
    if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, &major, &minor) || !eglBindAPI(EGL_OPENGL_API))
      throw std::runtime_error("no surfaceless EGL display");
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    for (int i = 0; i < count; ++i) {
      const EGLContext share = i == 0 || sharing == Sharing::None ? EGL_NO_CONTEXT : m_Contexts[0];
      m_Contexts.push_back(eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, share, attributes));
      if (m_Contexts.back() == EGL_NO_CONTEXT) throw std::runtime_error("no shared OpenGL context");
    }
  }
  ~PlainContexts() {
    for (EGLContext context : m_Contexts) eglDestroyContext(m_Display, context);
  }
  PlainContexts(const PlainContexts&) = delete;
  PlainContexts& operator=(const PlainContexts&) = delete;

  // Context i current on the calling thread (the API is chosen per thread).
  void MakeCurrent(int i) {
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Contexts[static_cast<size_t>(i)]);
  }
  // No context current on the calling thread.
  void Release() { eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

 private:
  EGLDisplay m_Display = EGL_NO_DISPLAY;
  std::vector<EGLContext> m_Contexts;
};

// Linear-blend skinning as a plain program writes it for the character's
// vertex records: each record's rest position and normal moved by its one or
// two joints' skinning matrices (ABTRS) blended by its weight, the normal
// normalised, into 6 floats a record in the meshes' order. The records'
// joints are looked up once, when it is made; a step reads only the pose's
// matrices, so any part of the records can be posed on any thread.
class PlainSkin {
 public:
  // The rest positions are the records' POS, the rest normals their NORW
  // as they stand (the character at rest).
  PlainSkin(CMEMeshContainer& meshes, CMEJointContainer& joints) {
    CMEJointAbsoluteArray pose;
    joints.GetJointAbsoluteArray(pose);
    // The pose's records in order, then the identity for unbound records.
    const uint16_t unbound = static_cast<uint16_t>(pose.GetSize());
    auto slot = [&](int id) -> uint16_t {
      const ME_JOINTABSOLUTE* p = pose.GetJointAbsolute(id);
      return p != nullptr ? static_cast<uint16_t>(p - pose.GetData()) : unbound;
    };
    ForEachElement(meshes.GetMeshList(), [&](CMEMesh* pMesh) {
      for (int i = 0; i < pMesh->m_aVertices.GetSize(); ++i) {
        const ME_VERTEX& v = pMesh->m_aVertices[i];
        Record r{{v.POS[0], v.POS[1], v.POS[2]}, {v.NORW[0], v.NORW[1], v.NORW[2]}, unbound, unbound, 1.0f};
        if (v.JIT[0] != 0) {
          r.first = r.second = slot(v.JIT[0]);
          // The second joint may be the root (id 0); a non-zero WEI[1] marks it.
          if (v.JIT[1] != 0 || v.WEI[1] != 0.0f) {
            r.second = slot(v.JIT[1]);
            r.weight = v.WEI[0];
          }
        }
        m_Records.push_back(r);
      }
    });
    m_Matrices.resize(static_cast<size_t>(unbound) + 1);
  }

  int GetCount() const { return static_cast<int>(m_Records.size()); }

  // The pose's skinning matrices, read once a step before the parts run.
  void TakePose(CMEJointContainer& joints) {
    joints.GetJointAbsoluteArray(m_Pose);
    TakePose(m_Pose);
  }
  void TakePose(const CMEJointAbsoluteArray& pose) {
    const int count = std::min(pose.GetSize(), static_cast<int>(m_Matrices.size()) - 1);
    for (int j = 0; j < count; ++j) m_Matrices[static_cast<size_t>(j)] = pose[j].ABTRS;
    CMatrix4::Identity(m_Matrices.back());
  }

  // Part `part` of `parts` of the records posed into out (6 floats a record).
  void Pose(float* out, int part, int parts) const {
    const size_t count = m_Records.size();
    const size_t begin = count * static_cast<size_t>(part) / static_cast<size_t>(parts);
    const size_t end = count * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
    for (size_t i = begin; i < end; ++i) {
      const Record& r = m_Records[i];
      const float* a = m_Matrices[r.first].m;
      const float* b = m_Matrices[r.second].m;
      const float wa = r.weight, wb = 1.0f - r.weight;
      float m[12];  // the blended matrix's first three columns, rows 0-3
      for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 3; ++c) m[k * 3 + c] = a[k * 4 + c] * wa + b[k * 4 + c] * wb;
      }
      const float *p = r.position, *n = r.normal;
      float* o = out + i * 6;
      for (int c = 0; c < 3; ++c) o[c] = p[0] * m[c] + p[1] * m[3 + c] + p[2] * m[6 + c] + m[9 + c];
      float q[3];
      for (int c = 0; c < 3; ++c) q[c] = n[0] * m[c] + n[1] * m[3 + c] + n[2] * m[6 + c];
      const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      const float scale = length > 0.0f ? 1.0f / length : 0.0f;
      o[3] = q[0] * scale, o[4] = q[1] * scale, o[5] = q[2] * scale;
    }
  }

 private:
  struct Record {
    float position[3];
    float normal[3];
    uint16_t first, second;  // slots in m_Matrices
    float weight;            // the first joint's share
  };

  std::vector<Record> m_Records;
  CMEJointAbsoluteArray m_Pose;
  std::vector<CMatrix4> m_Matrices;
};

}  // namespace bench_gl
