/*
 * Keeps a copy of the fixed-function OpenGL state and sends it to the driver in one go when
 * drawing begins. Most setters only record a value; Begin pushes the whole record and then opens
 * the primitive, so a recorded change shows from the next Begin on, while colour, and diffuse
 * inside a primitive, go through at once. Create takes a WGL context from a small store kept by
 * pixel format, and MakeCurrent has to follow before GL is called. Textures hold their image in
 * memory, and Upload converts it to RGBA bytes for GL.
 */
#include "GLContext.h"

#include <GL/glu.h>

#include <cstring>

#include "vesk_gl_resources.h"

#include "Camera.h"

// The position in this table is also the index into m_bCapability, so the order here, that array
// and GLCAP_COUNT must change together.
const GLenum CGLCapabilityTable::m_aEntry[GLCAP_COUNT] = {GL_LIGHTING,       GL_DEPTH_TEST, GL_CULL_FACE,
                                                         GL_COLOR_MATERIAL, GL_TEXTURE_2D, GL_BLEND};

// Each entry pairs a parameter with its starting value; its position is the index into
// CGLTexParams::m_Values.
const GLTEXPARAM_ENTRY CGLTexParamTable::m_aEntry[GLTEXPARAM_COUNT] = {
    {GL_TEXTURE_WRAP_S, GL_CLAMP},
    {GL_TEXTURE_WRAP_T, GL_CLAMP},
    {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
    {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
};

// The -1 for a capability outside the table is what lets SetCapability go on to try it as a light.
int CGLCapabilityTable::Find(GLenum capability) {
  for (int i = 0; i < GLCAP_COUNT; ++i) {
    if (m_aEntry[i] == capability) return i;
  }
  return -1;
}

int CGLTexParamTable::Find(GLenum name) {
  for (int i = 0; i < GLTEXPARAM_COUNT; ++i) {
    if (m_aEntry[i].name == name) return i;
  }
  return -1;
}

// Windows reads the size and version fields to recognise the descriptor, so they are filled in
// even for an otherwise empty format.
CGLPixelFormat::CGLPixelFormat() {
  std::memset(&m_pfd, 0, sizeof(m_pfd));
  m_pfd.nSize = sizeof(m_pfd);
  m_pfd.nVersion = 1;
}

void CGLCamera::GetCameraMatrix(float* pOut16) const { std::memcpy(pOut16, m_matCamera.m, sizeof(m_matCamera.m)); }

void CGLCamera::GetViewMatrix(CMatrix4& out) const { MakeGLViewMatrix(out, m_matCamera); }

// The defaults equal the material OpenGL itself starts with; without them all four colours are
// zero, alpha included.
CGLMaterial::CGLMaterial(BOOL bDefaults) {
  if (bDefaults) {
    CColorRGBA::Set(m_Ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    CColorRGBA::Set(m_Specular, 0.0f, 0.0f, 0.0f, 1.0f);
    CColorRGBA::Set(m_Diffuse, 0.8f, 0.8f, 0.8f, 1.0f);
    CColorRGBA::Set(m_Emission, 0.0f, 0.0f, 0.0f, 1.0f);
  } else {
    m_Ambient = m_Specular = m_Diffuse = m_Emission = CColorRGBA{0.0f, 0.0f, 0.0f, 0.0f};
  }
}

// A new light is black, so one that is enabled before SetLight fills it adds nothing to the scene.
CGLLight::CGLLight() {
  CVector3::Set(m_vDirection, 0.0f, 0.0f, 0.0f);
  m_Diffuse = m_Ambient = m_Specular = CColorRGBA{0.0f, 0.0f, 0.0f, 1.0f};
}

CGLTexParams::CGLTexParams() {
  for (int i = 0; i < GLTEXPARAM_COUNT; ++i) m_Values[i] = CGLTexParamTable::m_aEntry[i].defaultValue;
}

// All capabilities start off, the depth test too. With m_bMaterialMode at 0 the material is held
// but not sent until SetMaterial is called.
CGLRenderState::CGLRenderState()
    : m_bMaterialMode(0),
      m_LightModelAmbient{0.2f, 0.2f, 0.2f, 1.0f},
      m_Material(1),
      m_bLight{0, 0, 0, 0},
      m_Color{1.0f, 1.0f, 1.0f, 1.0f},
      m_bCapability{0, 0, 0, 0, 0, 0},
      m_CullFace(GL_BACK),
      m_FrontFace(GL_CCW),
      m_DepthFunc(GL_LESS) {}

CGLContext::CGLContext() : m_bOwnsContext(0), m_hGLRC(nullptr), m_hDC(nullptr), m_bInBegin(0), m_bCreated(0) {}

// Release comes first because it detaches the current context. The kept contexts outlive every
// Release and are deleted only here.
CGLContext::~CGLContext() {
  Release();
  for (KEPT_CONTEXT& kept : m_Kept)
    if (kept.hGLRC != nullptr) wglDeleteContext(kept.hGLRC);
}

// Returns 0 on failure, with the former context already released. The pixel format is set before a
// context is made because the context takes its format from the DC. With two slots, formats 7 and
// 9 fill the store, a later 7 reuses its context, and 11 gets one of its own.
BOOL CGLContext::Create(HDC hdc, const CGLPixelFormat& format) {
  Release();
  PIXELFORMATDESCRIPTOR pfd;
  format.GetDescriptor(pfd);
  const int index = ChoosePixelFormat(hdc, &pfd);
  if (index == 0) return 0;
  if (!SetPixelFormat(hdc, index, &pfd)) return 0;
  KEPT_CONTEXT* pSlot = nullptr;
  for (KEPT_CONTEXT& kept : m_Kept) {
    if (kept.hGLRC != nullptr && kept.iFormat == index) {
      pSlot = &kept;
      break;
    }
    // The first free slot is only remembered; the search goes on, since a context of the right
    // format may sit further along.
    if (pSlot == nullptr && kept.hGLRC == nullptr) pSlot = &kept;
  }
  if (pSlot == nullptr || pSlot->hGLRC == nullptr) {
    HGLRC hglrc = wglCreateContext(hdc);
    if (hglrc == nullptr) return 0;
    if (pSlot == nullptr) {
      // A third format: this scene's context is its own.
      m_hGLRC = hglrc;
      m_hDC = hdc;
      m_bOwnsContext = 1;
      m_bCreated = 1;
      return 1;
    }
    *pSlot = KEPT_CONTEXT{index, hglrc};
  }
  m_hGLRC = pSlot->hGLRC;
  m_hDC = hdc;
  // Not owned, so that Release leaves the context in its slot for the next Create.
  m_bOwnsContext = 0;
  m_bCreated = 1;
  return 1;
}

void CGLContext::Release() {
  if (!m_bCreated) return;
  // The context is detached before it may be deleted. A kept one is merely let go, and a second
  // call does nothing.
  wglMakeCurrent(nullptr, nullptr);
  if (m_bOwnsContext) wglDeleteContext(m_hGLRC);
  m_bOwnsContext = 0;
  m_hGLRC = nullptr;
  m_bCreated = 0;
  m_bInBegin = 0;
}

// The DC may differ from the one given to Create, but WGL wants it to have the same pixel format
// as the context.
BOOL CGLContext::MakeCurrent(HDC hdc) { return wglMakeCurrent(hdc, m_hGLRC); }

// Acts on GL at once rather than through the record, so the context must be current.
void CGLContext::Clear(GLbitfield flags, const CColorRGBA& color, float depth) {
  if (flags & GL_COLOR_BUFFER_BIT) glClearColor(color.r, color.g, color.b, color.a);
  if (flags & GL_DEPTH_BUFFER_BIT) glClearDepth(depth);
  glClear(flags);
}

void CGLContext::SetCapability(GLenum capability, BOOL bEnable) {
  const int index = CGLCapabilityTable::Find(capability);
  if (index >= 0) {
    // Recorded only; PushState applies it. GL_LIGHT0 + 2 lands in m_bLight[2] below, and an
    // unknown capability is ignored.
    m_State.m_bCapability[index] = bEnable;
  } else if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + GLLIGHT_COUNT) {
    m_State.m_bLight[capability - GL_LIGHT0] = bEnable;
  }
}

void CGLContext::EnableLight(int index, BOOL bEnable) {
  // An index of -1 stands for all lights; other values out of range are ignored.
  if (index == -1) {
    for (BOOL& flag : m_State.m_bLight) flag = bEnable;
  } else if (index >= 0 && index < GLLIGHT_COUNT) {
    m_State.m_bLight[index] = bEnable;
  }
}

void CGLContext::SetLight(int index, const CGLLight& light) {
  if (index >= 0 && index < GLLIGHT_COUNT) m_State.m_Light[index] = light;
}

void CGLContext::SetMaterial(const CGLMaterial& material) {
  m_State.m_Material = material;
  m_State.m_bMaterialMode = 1;
}

void CGLContext::SetDiffuse(const CColorRGBA& color) {
  m_State.m_Material.m_Diffuse = color;
  // GL allows a material change between glBegin and glEnd, so here it can vary by vertex. Outside,
  // the value waits for the next push, which sends it only once SetMaterial has been called.
  if (m_bInBegin) glMaterialfv(GL_FRONT, GL_DIFFUSE, &color.r);
}

void CGLContext::SetColor(const CColorRGBA& color) {
  glColor4f(color.r, color.g, color.b, color.a);
  m_State.m_Color = color;
}

void CGLContext::SetTexParameter(GLenum target, GLenum name, GLint value) {
  CGLTexParams* params = target == GL_TEXTURE_2D ? &m_TexParams2D : target == GL_TEXTURE_1D ? &m_TexParams1D : nullptr;
  const int index = CGLTexParamTable::Find(name);
  if (params != nullptr && index >= 0) params->m_Values[index] = value;
}

// Must run outside glBegin and glEnd, where GL refuses most of these calls. Texture parameters go
// to whatever textures are bound now, so bind before Begin.
void CGLContext::PushState(int projection) {
  for (int i = 0; i < GLCAP_COUNT; ++i) {
    if (m_State.m_bCapability[i]) {
      glEnable(CGLCapabilityTable::m_aEntry[i]);
    } else {
      glDisable(CGLCapabilityTable::m_aEntry[i]);
    }
  }
  glFrontFace(m_State.m_FrontFace);
  glCullFace(m_State.m_CullFace);
  glDepthFunc(m_State.m_DepthFunc);
  for (int i = 0; i < GLTEXPARAM_COUNT; ++i) {
    glTexParameteri(GL_TEXTURE_2D, CGLTexParamTable::m_aEntry[i].name, m_TexParams2D.m_Values[i]);
  }
  for (int i = 0; i < GLTEXPARAM_COUNT; ++i) {
    glTexParameteri(GL_TEXTURE_1D, CGLTexParamTable::m_aEntry[i].name, m_TexParams1D.m_Values[i]);
  }
  if (projection == GLPROJ_PERSPECTIVE) {
    SetupPerspective();
  } else {
    SetupPixelProjection();
  }
  // This has to follow the projection setup: GL transforms a light's position by the modelview
  // matrix in force when it is set.
  PushMaterialAndLights();
}

void CGLContext::Begin(GLenum primitive, int projection) {
  PushState(projection);
  glBegin(primitive);
  m_bInBegin = 1;
}

void CGLContext::End() {
  m_bInBegin = 0;
  glEnd();
}

void CGLContext::SetupPerspective() {
  const CGLProjection& p = m_Camera.GetProjection();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(m_Viewport.m_x, m_Viewport.m_y, m_Viewport.m_iWidth, m_Viewport.m_iHeight);
  gluPerspective(p.m_fFovy, p.m_fAspect, p.m_fZn, p.m_fZf);
  CMatrix4 view, modelview;
  m_Camera.GetViewMatrix(view);
  // The world matrix is applied first and the view second. Light directions pushed afterwards pass
  // through both.
  CMatrix4::Multiply(modelview, m_matWorld, view);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLoadMatrixf(modelview.m);
}

// Covers the viewport's size but not its offset. For a width of 640, x runs from -0.5 to 639.5, so
// x = 0 falls at 0.5, the middle of the first pixel.
void CGLContext::SetupPixelProjection() {
  const int width = m_Viewport.m_iWidth;
  const int height = m_Viewport.m_iHeight;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  // y grows downwards and integer coordinates hit pixel centres.
  glOrtho(-0.5, width - 0.5, height - 0.5, -0.5, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void CGLContext::PushMaterialAndLights() {
  if (m_State.m_bMaterialMode) {
    glMaterialfv(GL_FRONT, GL_AMBIENT, &m_State.m_Material.m_Ambient.r);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, &m_State.m_Material.m_Diffuse.r);
    glMaterialfv(GL_FRONT, GL_SPECULAR, &m_State.m_Material.m_Specular.r);
    glMaterialfv(GL_FRONT, GL_EMISSION, &m_State.m_Material.m_Emission.r);
  }
  const CColorRGBA& c = m_State.m_Color;
  glColor4f(c.r, c.g, c.b, c.a);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &m_State.m_LightModelAmbient.r);
  for (int i = 0; i < GLLIGHT_COUNT; ++i) {
    const GLenum light = GL_LIGHT0 + i;
    if (!m_State.m_bLight[i]) {
      glDisable(light);
      continue;
    }
    glEnable(light);
    const CGLLight& l = m_State.m_Light[i];
    glLightfv(light, GL_AMBIENT, &l.m_Ambient.r);
    glLightfv(light, GL_DIFFUSE, &l.m_Diffuse.r);
    glLightfv(light, GL_SPECULAR, &l.m_Specular.r);
    // The zero w makes the light directional: GL takes the vector as pointing towards the light,
    // with no distance.
    const GLfloat position[4] = {l.m_vDirection.x, l.m_vDirection.y, l.m_vDirection.z, 0.0f};
    glLightfv(light, GL_POSITION, position);
  }
}

CGLTexture::~CGLTexture() { Delete(); }

BOOL CGLTexture::Create(const CPixelFormat& format) {
  Delete();
  glGenTextures(1, &m_uName);
  CPixelFormat own;
  own.Assign(format);
  if (!m_Image.Create(own, format)) {
    // m_bCreated is still 0, so Delete would pass over this name; it has to be freed here.
    glDeleteTextures(1, &m_uName);
    m_uName = static_cast<GLuint>(-1);
    return 0;
  }
  m_bCreated = 1;
  return 1;
}

void CGLTexture::Upload() {
  glBindTexture(GL_TEXTURE_2D, m_uName);
  CArrayBuffer<BYTE> rgba;
  ConvertToRGBA(rgba, m_Image);
  const CIntPoint size = m_Image.GetSize();
  // An image that can't be converted leaves the texture's storage as it was, though the texture is
  // now bound.
  if (rgba.GetSize() == 0) return;
  // An upload must not overlap another thread's drawing (vesk_gl_resources.h).
  GLResourceScope scope;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The internal format is GL_RGB, so the alpha bytes of the converted image are not kept.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.GetData());
}

// Frees only the GL name; m_Image stays.
void CGLTexture::Delete() {
  if (!m_bCreated) return;
  GLResourceScope scope;
  glDeleteTextures(1, &m_uName);
  m_uName = static_cast<GLuint>(-1);
  m_bCreated = 0;
}

namespace {

// One channel of a 16-bit pixel widened to a byte; a missing channel is 0.
BYTE Channel16(DWORD pixel, DWORD mask) {
  const int shift = FindFirstBit(mask, 0);
  if (mask == 0 || shift < 0) return 0;
  const int bits = CountBits(mask, shift, 32);
  // Scales by a power of two, so a full channel stays below 255: with mask 0xF800 and pixel 0xFFFF
  // the shift is 11, the value 31 and the width 5, giving 31 * 256 / 32 = 248.
  return static_cast<BYTE>((((pixel & mask) >> shift) << 8) >> bits);
}

}  // namespace

// Writes four bytes per pixel, rows packed without gaps. `out` is left empty for other bit depths,
// an empty size or missing pixels, which Upload takes as nothing to send.
void ConvertToRGBA(CArrayBuffer<BYTE>& out, const CPixelImage& image) {
  const CPixelFormat& format = image.Format();
  const CIntPoint size = image.GetSize();
  const int bits = format.GetBitCount();
  out.RemoveAll();
  if ((bits != 16 && bits != 32) || size.x <= 0 || size.y <= 0 || image.GetPixels() == nullptr) return;
  out.SetSize(size.x * size.y * 4);
  BYTE* dst = out.GetData();
  for (int y = 0; y < size.y; ++y) {
    const BYTE* row = format.GetRow(y);
    for (int x = 0; x < size.x; ++x, dst += 4) {
      if (bits == 32) {
        // 32-bit pixels are read as B, G, R, A in memory without looking at the masks; swapping
        // the first and third gives RGBA.
        const BYTE* p = row + x * 4;
        dst[0] = p[2];
        dst[1] = p[1];
        dst[2] = p[0];
        dst[3] = p[3];
      } else {
        // The low byte comes first: bytes 0x1F, 0x00 make 0x001F. The masks are then asked for in
        // output order, and a format without an alpha mask gets alpha 0.
        const DWORD pixel = static_cast<DWORD>(row[x * 2]) | static_cast<DWORD>(row[x * 2 + 1]) << 8;
        for (int c = 0; c < 4; ++c) dst[c] = Channel16(pixel, format.GetMask(c));
      }
    }
  }
}
