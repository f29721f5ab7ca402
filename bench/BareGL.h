// The bare OpenGL program the drawing benchmarks measure the program
// against: one context on a small memory surface, square framebuffer
// objects to draw into, a lit scene from a camera and triangles from one
// interleaved position/normal array. Everything the program adds (devices,
// servers, traces) is absent on purpose.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Camera.h"
#include "DibSurface.h"
#include "GdiWrappers.h"
#include "Mesh.h"
#include "ListWalk.h"
#include "MeshContainer.h"
#include "RenderTypes.h"
#include "wingl.h"

namespace bench_gl {

// Binds a framebuffer object of the current context (0: none).
inline void BindFramebuffer(GLuint fbo) {
  static const auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(wglGetProcAddress("glBindFramebuffer"));
  bind(GL_FRAMEBUFFER, fbo);
}

// A size x size framebuffer object of the current context with an RGBA8
// colour and a 16-bit depth buffer, left bound.
inline GLuint NewFramebuffer(int size) {
  auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(wglGetProcAddress("glGenFramebuffers"));
  auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(wglGetProcAddress("glGenRenderbuffers"));
  auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(wglGetProcAddress("glBindRenderbuffer"));
  auto renderbufferStorage =
      reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(wglGetProcAddress("glRenderbufferStorage"));
  auto framebufferRenderbuffer =
      reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(wglGetProcAddress("glFramebufferRenderbuffer"));
  GLuint buffers[2];
  genRenderbuffers(2, buffers);
  bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
  bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, size, size);
  GLuint fbo = 0;
  genFramebuffers(1, &fbo);
  BindFramebuffer(fbo);
  framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  return fbo;
}

class BareContext {
 public:
  BareContext() {
    CDIBHeader32 header;
    header.SetSize(16, 16);
    m_Surface.Create(header);
    m_DC.SelectSurface(m_Surface);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    SetPixelFormat(m_DC.GetHDC(), ChoosePixelFormat(m_DC.GetHDC(), &pfd), &pfd);
    m_hGLRC = wglCreateContext(m_DC.GetHDC());
    MakeCurrent();
  }
  ~BareContext() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(m_hGLRC);
  }
  BareContext(const BareContext&) = delete;
  BareContext& operator=(const BareContext&) = delete;

  void MakeCurrent() { wglMakeCurrent(m_DC.GetHDC(), m_hGLRC); }
  void BindFramebuffer(GLuint fbo) { bench_gl::BindFramebuffer(fbo); }
  // Back to the bitmap, the frame finished: a context made current on a
  // bitmap counts as drawing until it finishes, and the platform holds every
  // other thread's bitmap load and read-back until then.
  void EndFrame() {
    BindFramebuffer(0);
    glFinish();
  }

  // A size x size framebuffer object of this context, left bound.
  GLuint NewTarget(int size) { return NewFramebuffer(size); }

 private:
  CDIBTargetSurface m_Surface;
  CGdiMemoryDC m_DC;
  HGLRC m_hGLRC = nullptr;
};

// Clears the bound size x size target and sets up a fixed-function scene
// lit by a directional light along the camera's view, as the device does.
inline void BeginLitScene(const CCamera& camera, int size, const GLfloat clear[3], double fovy, double zFar) {
  glViewport(0, 0, size, size);
  glClearColor(clear[0], clear[1], clear[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fovy, 1.0, 0.01, zFar);
  CMatrix4 placement, view;
  camera.GetCameraMatrix(DEVICE_DEVTYPE_GL, placement);
  camera.GetViewMatrix(DEVICE_DEVTYPE_GL, view.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view.m);
  const GLfloat direction[4] = {placement.m[8], placement.m[9], placement.m[10], 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, direction);
}

// Draws interleaved position/normal triangles in one colour; the vertex
// array stays enabled for whatever the caller draws next.
inline void DrawLitTriangles(const std::vector<float>& vertices, const float colour[4]) {
  glColor4fv(colour);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 24, vertices.data());
  glNormalPointer(GL_FLOAT, 24, vertices.data() + 3);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 6));
  glDisableClientState(GL_NORMAL_ARRAY);
}

// A quad's two triangles (0-1-2 and 2-3-0) of world positions and normals.
inline void AppendQuadTriangles(std::vector<float>& out, const CMEMesh& mesh, const ME_FACE& face) {
  for (int k : {0, 1, 2, 2, 3, 0}) {
    const ME_VERTEX& v = mesh.m_aVertices[face.UVR[k]];
    out.insert(out.end(), {v.PW[0], v.PW[1], v.PW[2], v.NORW[0], v.NORW[1], v.NORW[2]});
  }
}

// The best plain OpenGL allows on this renderer for a skinned character:
// the posed positions and normals of every vertex record go into one buffer
// object once per pose (one upload shared by every view that draws it), and
// the views draw from it by index: the faces as triangles, the wire frame
// with each edge once (vertex records at one position count as one), a
// 4-pixel point on every position.
class IndexedCharacter {
 public:
  // The index lists; the context must be current.
  explicit IndexedCharacter(CMEMeshContainer& meshes) {
    m_genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(wglGetProcAddress("glGenBuffers"));
    m_bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(wglGetProcAddress("glBindBuffer"));
    m_bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(wglGetProcAddress("glBufferData"));
    std::vector<GLuint> triangles, edges, points;
    std::unordered_set<uint64_t> seen;
    GLuint base = 0;
    ForEachElement(meshes.GetMeshList(), [&](CMEMesh* pMesh) {
      const int vertices = pMesh->m_aVertices.GetSize();
      auto canon = [&](int i) {
        const int first = pMesh->m_aVertices[i].MVI;
        return base + static_cast<GLuint>(first >= 0 ? first : i);
      };
      for (int f = 0; f < pMesh->m_aFaces.GetSize(); ++f) {
        const ME_FACE& face = pMesh->m_aFaces[f];
        if (face.m_byVertex != 4) continue;
        for (int k : {0, 1, 2, 2, 3, 0}) triangles.push_back(base + static_cast<GLuint>(face.UVR[k]));
        for (int e = 0; e < 10; e += 2) {
          static const int kEdge[10] = {0, 1, 1, 3, 3, 0, 1, 2, 2, 3};
          const GLuint a = canon(face.UVR[kEdge[e]]), b = canon(face.UVR[kEdge[e + 1]]);
          const uint64_t key = a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
          if (seen.insert(key).second) edges.insert(edges.end(), {a, b});
        }
      }
      for (int i = 0; i < vertices; ++i) {
        if (pMesh->m_aVertices[i].MVI < 0) points.push_back(base + static_cast<GLuint>(i));
      }
      base += static_cast<GLuint>(vertices);
    });
    m_iVertices = static_cast<int>(base);
    m_Staging.resize(static_cast<size_t>(base) * 6);
    GLuint names[4];
    m_genBuffers(4, names);
    m_Vertices = names[0];
    m_Triangles = Indices(names[1], triangles, m_iTriangleIndices);
    m_Edges = Indices(names[2], edges, m_iEdgeIndices);
    m_Points = Indices(names[3], points, m_iPointIndices);
  }

  int GetEdgeCount() const { return m_iEdgeIndices / 2; }

  // The posed vertices into the buffer object: once per pose.
  template <class MeshList>
  void Upload(const MeshList& meshes) {
    float* out = m_Staging.data();
    for (const CMEMesh* pMesh : meshes) {
      const int count = pMesh->m_aVertices.GetSize();
      for (int i = 0; i < count; ++i, out += 6) {
        const ME_VERTEX& v = pMesh->m_aVertices[i];
        out[0] = v.PW[0], out[1] = v.PW[1], out[2] = v.PW[2];
        out[3] = v.NORW[0], out[4] = v.NORW[1], out[5] = v.NORW[2];
      }
    }
    UploadStaging();
  }

  // The interleaved positions and normals (6 floats a vertex record, the
  // meshes' records one after another) that UploadStaging sends: for a
  // caller that poses the vertices itself.
  float* Staging() { return m_Staging.data(); }
  void UploadStaging() {
    m_bindBuffer(GL_ARRAY_BUFFER, m_Vertices);
    m_bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_Staging.size() * sizeof(float)), m_Staging.data(),
                 GL_STREAM_DRAW);
    m_bindBuffer(GL_ARRAY_BUFFER, 0);
  }

  // Lit faces in one colour (the scene begun by BeginLitScene).
  void DrawFaces(const float colour[4]) {
    glColor4fv(colour);
    Bind(true);
    m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Triangles);
    glDrawElements(GL_TRIANGLES, m_iTriangleIndices, GL_UNSIGNED_INT, nullptr);
    Unbind();
  }
  // The wire frame, unlit.
  void DrawEdges(const float colour[4]) {
    glDisable(GL_LIGHTING);
    glColor4fv(colour);
    Bind(false);
    m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Edges);
    glDrawElements(GL_LINES, m_iEdgeIndices, GL_UNSIGNED_INT, nullptr);
    Unbind();
  }
  // A 4-pixel square on every position, over everything.
  void DrawPoints(const float colour[4]) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPointSize(4.0f);
    glColor4fv(colour);
    Bind(false);
    m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Points);
    glDrawElements(GL_POINTS, m_iPointIndices, GL_UNSIGNED_INT, nullptr);
    Unbind();
    glEnable(GL_DEPTH_TEST);
  }

 private:
  GLuint Indices(GLuint name, const std::vector<GLuint>& indices, int& count) {
    m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    count = static_cast<int>(indices.size());
    return name;
  }
  void Bind(bool normals) {
    m_bindBuffer(GL_ARRAY_BUFFER, m_Vertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 24, nullptr);
    if (normals) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
    }
  }
  void Unbind() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    m_bindBuffer(GL_ARRAY_BUFFER, 0);
    m_bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }

  PFNGLGENBUFFERSPROC m_genBuffers = nullptr;
  PFNGLBINDBUFFERPROC m_bindBuffer = nullptr;
  PFNGLBUFFERDATAPROC m_bufferData = nullptr;
  GLuint m_Vertices = 0, m_Triangles = 0, m_Edges = 0, m_Points = 0;
  int m_iVertices = 0, m_iTriangleIndices = 0, m_iEdgeIndices = 0, m_iPointIndices = 0;
  std::vector<float> m_Staging;
};

// A plain program's threads: made once, each runs its part of every round
// (the thread's own context stays current on it between rounds) and the
// caller waits for all.
class ThreadTeam {
 public:
  explicit ThreadTeam(int count) {
    for (int i = 0; i < count; ++i) m_Threads.emplace_back([this, i] { Loop(i); });
  }
  ~ThreadTeam() {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_bQuit = true;
      ++m_uRound;
    }
    m_Start.notify_all();
    for (std::thread& t : m_Threads) t.join();
  }
  ThreadTeam(const ThreadTeam&) = delete;
  ThreadTeam& operator=(const ThreadTeam&) = delete;

  // work(i) on thread i for every thread; returns when all are done.
  void Run(const std::function<void(int)>& work) {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_pWork = &work;
      m_iBusy = static_cast<int>(m_Threads.size());
      ++m_uRound;
    }
    m_Start.notify_all();
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Done.wait(lock, [&] { return m_iBusy == 0; });
  }

 private:
  void Loop(int i) {
    unsigned seen = 0;
    for (;;) {
      const std::function<void(int)>* pWork;
      {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Start.wait(lock, [&] { return m_uRound != seen; });
        seen = m_uRound;
        if (m_bQuit) return;
        pWork = m_pWork;
      }
      (*pWork)(i);
      {
        std::lock_guard<std::mutex> lock(m_Lock);
        --m_iBusy;
      }
      m_Done.notify_all();
    }
  }

  std::vector<std::thread> m_Threads;
  std::mutex m_Lock;
  std::condition_variable m_Start, m_Done;
  const std::function<void(int)>* m_pWork = nullptr;
  int m_iBusy = 0;
  unsigned m_uRound = 0;
  bool m_bQuit = false;
};

}  // namespace bench_gl
