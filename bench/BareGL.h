// The bare OpenGL program the drawing benchmarks measure the program
// against: one context on a small memory surface, square framebuffer
// objects to draw into, a lit scene from a camera and triangles from one
// interleaved position/normal array. Everything the program adds (devices,
// servers, traces) is absent on purpose.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <initializer_list>
#include <vector>

#include "Camera.h"
#include "DibSurface.h"
#include "GdiWrappers.h"
#include "Mesh.h"
#include "RenderTypes.h"
#include "wingl.h"

namespace bench_gl {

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
    m_bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(wglGetProcAddress("glBindFramebuffer"));
  }
  ~BareContext() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(m_hGLRC);
  }
  BareContext(const BareContext&) = delete;
  BareContext& operator=(const BareContext&) = delete;

  void MakeCurrent() { wglMakeCurrent(m_DC.GetHDC(), m_hGLRC); }
  void BindFramebuffer(GLuint fbo) { m_bindFramebuffer(GL_FRAMEBUFFER, fbo); }

  // A size x size framebuffer object with an RGBA8 colour and a 16-bit
  // depth buffer, left bound.
  GLuint NewTarget(int size) {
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

 private:
  CDIBTargetSurface m_Surface;
  CGdiMemoryDC m_DC;
  HGLRC m_hGLRC = nullptr;
  PFNGLBINDFRAMEBUFFERPROC m_bindFramebuffer = nullptr;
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

}  // namespace bench_gl
