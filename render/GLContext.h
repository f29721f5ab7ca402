// The small layer through which the OpenGL device talks to OpenGL 1.1, WGL
// and GLU. CGLContext keeps a recorded copy of the render state; setting
// state changes only the record, and the whole record is pushed at the
// start of every batch (PushState, or Begin on the path of one call per
// vertex), so the device may set state freely between batches and a fresh
// rendering context per scene starts from the record.
#pragma once

#include <GL/gl.h>

#include "ArrayBuffer.h"
#include "Math3D.h"
#include "ObjectBase.h"
#include "PixelImage.h"
#include "windows.h"
#include "wingl.h"

class CGLPixelFormat : public CObjectBase {
 public:
  CGLPixelFormat();
  void SetFlags(DWORD flags) { m_pfd.dwFlags = flags; }
  void SetPixelType(BYTE type) { m_pfd.iPixelType = type; }
  void SetColorBits(BYTE bits) { m_pfd.cColorBits = bits; }
  void SetDepthBits(BYTE bits) { m_pfd.cDepthBits = bits; }
  void SetLayerType(BYTE type) { m_pfd.iLayerType = type; }
  void GetDescriptor(PIXELFORMATDESCRIPTOR& out) const { out = m_pfd; }

 private:
  PIXELFORMATDESCRIPTOR m_pfd;
};

class CGLProjection : public CObjectBase {
 public:
  CGLProjection() { Clear(); }
  void Clear() { m_fAspect = m_fFovy = m_fZn = m_fZf = 0.0f; }
  void Set(float fovy, float aspect, float zn, float zf) {
    m_fFovy = fovy;
    m_fAspect = aspect;
    m_fZn = zn;
    m_fZf = zf;
  }
  CGLProjection& operator=(const CGLProjection& other) = default;
  CGLProjection(const CGLProjection& other) = default;

  float m_fAspect;
  float m_fFovy;  // degrees
  float m_fZn;
  float m_fZf;
};

class CGLCamera : public CObjectBase {
 public:
  CGLCamera() {}
  CGLCamera(const CGLCamera& other) : CObjectBase() { *this = other; }
  CGLCamera& operator=(const CGLCamera& other) {
    m_Projection = other.m_Projection;
    CMatrix4::Copy(m_matCamera, other.m_matCamera);
    return *this;
  }
  void SetCameraMatrix(const float* pMatrix16) { m_matCamera.SetMatrix(pMatrix16); }
  void GetCameraMatrix(float* pOut16) const;
  const CMatrix4& GetCameraMatrix() const { return m_matCamera; }
  void SetProjection(const CGLProjection& projection) { m_Projection = projection; }
  void GetProjection(CGLProjection& out) const { out = m_Projection; }
  const CGLProjection& GetProjection() const { return m_Projection; }
  void GetViewMatrix(CMatrix4& out) const;

 private:
  CMatrix4Obj m_matCamera;
  CGLProjection m_Projection;
};

class CGLViewport : public CObjectBase {
 public:
  CGLViewport() {}
  CGLViewport(int x, int y, int width, int height) : m_x(x), m_y(y), m_iWidth(width), m_iHeight(height) {}
  CGLViewport(const CGLViewport& other) = default;
  CGLViewport& operator=(const CGLViewport& other) = default;
  void SetSize(int width, int height) {
    m_iWidth = width;
    m_iHeight = height;
  }
  CIntRect GetRect() const { return CIntRect(m_x, m_y, m_x + m_iWidth, m_y + m_iHeight); }

  int m_x = 0;
  int m_y = 0;
  int m_iWidth = 0;
  int m_iHeight = 0;
};

class CGLMaterial : public CObjectBase {
 public:
  // bDefaults 1: OpenGL's initial material; 0: all zero, about to be filled.
  explicit CGLMaterial(BOOL bDefaults = 1);
  CGLMaterial(const CGLMaterial& other) = default;
  CGLMaterial& operator=(const CGLMaterial& other) = default;

  CColorRGBA m_Ambient;
  CColorRGBA m_Specular;
  CColorRGBA m_Diffuse;
  CColorRGBA m_Emission;
};

class CGLLight : public CObjectBase {
 public:
  CGLLight();
  CGLLight(const CGLLight& other) = default;
  CGLLight& operator=(const CGLLight& other) = default;

  CVector3 m_vDirection;
  CColorRGBA m_Diffuse;
  CColorRGBA m_Ambient;
  CColorRGBA m_Specular;
};

// The capabilities and texture parameters the record knows, in the order
// the record keeps them.
enum { GLCAP_COUNT = 6, GLTEXPARAM_COUNT = 4, GLLIGHT_COUNT = 4 };
struct GLTEXPARAM_ENTRY {
  GLenum name;
  GLint defaultValue;
};
class CGLCapabilityTable {
 public:
  static const GLenum m_aEntry[GLCAP_COUNT];
  // Index of the capability, -1 when the table does not hold it.
  static int Find(GLenum capability);
};
class CGLTexParamTable {
 public:
  static const GLTEXPARAM_ENTRY m_aEntry[GLTEXPARAM_COUNT];
  // Index of the parameter, -1 when the table does not hold it.
  static int Find(GLenum name);
};

class CGLTexParams : public CObjectBase {
 public:
  CGLTexParams();
  GLint m_Values[GLTEXPARAM_COUNT];
};

class CGLRenderState : public CObjectBase {
 public:
  CGLRenderState();

  BOOL m_bMaterialMode;
  CColorRGBA m_LightModelAmbient;
  CGLMaterial m_Material;
  BOOL m_bLight[GLLIGHT_COUNT];
  CGLLight m_Light[GLLIGHT_COUNT];
  CColorRGBA m_Color;
  BOOL m_bCapability[GLCAP_COUNT];
  GLenum m_CullFace;
  GLenum m_FrontFace;
  GLenum m_DepthFunc;
};

// Begin's projections: 1 the camera's perspective, anything else pixels.
enum { GLPROJ_PIXEL = 0, GLPROJ_PERSPECTIVE = 1 };

class CGLContext : public CObjectBase {
 public:
  CGLContext();
  ~CGLContext() override;
  CGLContext(const CGLContext&) = delete;
  CGLContext& operator=(const CGLContext&) = delete;

  // Chooses and sets the pixel format on the DC and makes a rendering
  // context (not current). 0 at the first failing step.
  BOOL Create(HDC hdc, const CGLPixelFormat& format);
  void Release();
  BOOL MakeCurrent(HDC hdc);
  BOOL IsCreated() const { return m_bCreated; }

  // Sent at once, not recorded.
  void Clear(GLbitfield flags, const CColorRGBA& color, float depth);

  void SetCapability(GLenum capability, BOOL bEnable);
  // Index 0 to 3, or -1 for all four.
  void EnableLight(int index, BOOL bEnable);
  void SetLight(int index, const CGLLight& light);
  // Sets material mode 1.
  void SetMaterial(const CGLMaterial& material);
  void SetMaterialMode(BOOL bMode) { m_State.m_bMaterialMode = bMode; }
  // Inside Begin also sent at once.
  void SetDiffuse(const CColorRGBA& color);
  // Sent at once and recorded.
  void SetColor(const CColorRGBA& color);
  void SetCullFace(GLenum mode) { m_State.m_CullFace = mode; }
  void SetFrontFace(GLenum mode) { m_State.m_FrontFace = mode; }
  void SetDepthFunc(GLenum func) { m_State.m_DepthFunc = func; }
  void SetTexParameter(GLenum target, GLenum name, GLint value);
  void SetCamera(const CGLCamera& camera) { m_Camera = camera; }
  void SetViewport(const CGLViewport& viewport) { m_Viewport = viewport; }

  // Pushes the whole record, then glBegin.
  void Begin(GLenum primitive, int projection);
  void End();
  // Pushes the whole record without beginning a primitive: a batch drawn
  // from vertex arrays starts from exactly the state Begin would give.
  void PushState(int projection);

  void Vertex3(float x, float y, float z) { glVertex3f(x, y, z); }
  void Normal3(float x, float y, float z) { glNormal3f(x, y, z); }
  void Vertex2(float x, float y) { glVertex2f(x, y); }
  void TexCoord2(float u, float v) { glTexCoord2f(u, v); }

  const CGLRenderState& GetState() const { return m_State; }
  const CGLTexParams& GetTexParams(GLenum target) const {
    return target == GL_TEXTURE_1D ? m_TexParams1D : m_TexParams2D;
  }
  const CGLCamera& GetCamera() const { return m_Camera; }
  const CGLViewport& GetViewport() const { return m_Viewport; }
  HGLRC GetHGLRC() const { return m_hGLRC; }
  BOOL IsInBegin() const { return m_bInBegin; }

 private:
  void SetupPerspective();
  void SetupPixelProjection();
  void PushMaterialAndLights();

  BOOL m_bOwnsContext;
  HGLRC m_hGLRC;
  // The rendering contexts made so far, one per pixel format (the scene's
  // and the depth pass's), kept from scene to scene: a context made afresh
  // for every scene made its framebuffer's storage afresh too, a fixed cost
  // of every view's frame.
  struct KEPT_CONTEXT {
    int iFormat;
    HGLRC hGLRC;
  };
  KEPT_CONTEXT m_Kept[2] = {{0, nullptr}, {0, nullptr}};
  HDC m_hDC;
  BOOL m_bInBegin;
  BOOL m_bCreated;
  CGLCamera m_Camera;
  CMatrix4Obj m_matWorld;
  CGLViewport m_Viewport;
  CGLRenderState m_State;
  CGLTexParams m_TexParams1D;
  CGLTexParams m_TexParams2D;
};

// A picture turned into an OpenGL texture; the picture is the texture's own.
class CGLTexture : public CObjectBase {
 public:
  CGLTexture() {}
  ~CGLTexture() override;
  CGLTexture(const CGLTexture&) = delete;
  CGLTexture& operator=(const CGLTexture&) = delete;

  // A new texture name and an own picture of the format (16 or 32 bits).
  BOOL Create(const CPixelFormat& format);
  // Binds to GL_TEXTURE_2D and loads the own picture (alpha not kept).
  void Upload();
  void Delete();
  // Forgets the texture without a call into OpenGL: its context is going
  // and takes the texture with it.
  void Abandon() { m_bCreated = 0; }
  CPixelImage& GetImage() { return m_Image; }
  GLuint GetName() const { return m_uName; }

 private:
  GLuint m_uName = static_cast<GLuint>(-1);
  BOOL m_bCreated = 0;
  CPixelImage m_Image;
};

// Rows of the picture as R, G, B, A bytes; empty for depths other than 16
// and 32 bits. A channel whose mask is 0 gives 0.
void ConvertToRGBA(CArrayBuffer<BYTE>& out, const CPixelImage& image);
