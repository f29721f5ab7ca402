// Drawing: the recorded Direct3D state is handed to OpenGL's fixed-function
// pipeline for each draw, then the vertices go out as client arrays.
//
// Direct3D's conventions are kept: matrices are loaded as they are (a
// row-vector matrix read column-major is the column-vector matrix OpenGL
// wants), clip-space depth runs 0..1, pixel centres lie on integer
// coordinates, and faces are judged clockwise as seen on the target.
#include <algorithm>
#include <cstring>

#include "d3d8_device.h"
#include "d3d8_format.h"

namespace vesk::d3d {
namespace {

struct VertexLayout {
  bool valid = false;
  bool pretransformed = false;
  int normal = -1, diffuse = -1, specular = -1;
  unsigned texCount = 0;
  unsigned texOffset[8]{}, texSize[8]{};
  unsigned size = 0;
};

VertexLayout LayoutOf(DWORD fvf) {
  VertexLayout layout;
  unsigned offset;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16, layout.pretransformed = true; break;
    case D3DFVF_XYZB1: offset = 16; break;
    case D3DFVF_XYZB2: offset = 20; break;
    case D3DFVF_XYZB3: offset = 24; break;
    case D3DFVF_XYZB4: offset = 28; break;
    case D3DFVF_XYZB5: offset = 32; break;
    default: return layout;
  }
  if (fvf & D3DFVF_NORMAL) layout.normal = int(offset), offset += 12;
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) layout.diffuse = int(offset), offset += 4;
  if (fvf & D3DFVF_SPECULAR) layout.specular = int(offset), offset += 4;
  layout.texCount = std::min<unsigned>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (unsigned i = 0; i < layout.texCount; ++i) {
    static const unsigned kFloats[4] = {2, 3, 4, 1};
    layout.texOffset[i] = offset;
    layout.texSize[i] = kFloats[(fvf >> (16 + 2 * i)) & 3];
    offset += 4 * layout.texSize[i];
  }
  layout.size = offset;
  layout.valid = true;
  return layout;
}

UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

GLenum ModeOf(D3DPRIMITIVETYPE type) {
  static const GLenum kModes[] = {0, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                  GL_TRIANGLE_FAN};
  return kModes[type];
}

GLenum CompareOf(DWORD f) {
  static const GLenum kCompare[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f <= 8 ? kCompare[f] : GL_ALWAYS;
}

GLenum BlendOf(DWORD b) {
  static const GLenum kBlend[] = {GL_ONE,       GL_ZERO,         GL_ONE,
                                  GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                  GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE};
  return b < sizeof(kBlend) / sizeof(kBlend[0]) ? kBlend[b] : GL_ONE;
}

// A target without alpha reads its alpha as 1 (X8R8G8B8 keeps a byte there
// that draws write but Direct3D never reads), so the factors made of it are
// constants: Ad = 1, 1 - Ad = 0, min(As, 1 - Ad) = 0.
GLenum WithoutDestinationAlpha(GLenum factor) {
  switch (factor) {
    case GL_DST_ALPHA: return GL_ONE;
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_SRC_ALPHA_SATURATE: return GL_ZERO;
    default: return factor;
  }
}

GLenum StencilOpOf(DWORD op) {
  static const GLenum kOps[] = {GL_KEEP,   GL_KEEP,      GL_ZERO, GL_REPLACE, GL_INCR,
                                GL_DECR,   GL_INVERT,    GL_INCR_WRAP, GL_DECR_WRAP};
  return op <= 8 ? kOps[op] : GL_KEEP;
}

// Direct3D fills a pixel whose centre lies exactly on a top or left edge and
// leaves it on a bottom or right edge; OpenGL's rasteriser breaks such ties
// the other way vertically. Moving everything up and left by one step of
// the rasteriser's sub-pixel grid turns the ties into Direct3D's answer.
constexpr float kTieShift = 1.0f / 256.0f;

float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof(f));
  return f;
}

void Unpack(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 255) / 255.0f;
  out[1] = ((c >> 8) & 255) / 255.0f;
  out[2] = (c & 255) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void SetEnabled(GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); }

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// One argument of a texture stage as a source of OpenGL's combiner.
void SetCombineSource(int slot, DWORD arg, bool alpha, DWORD stage) {
  GLenum source;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: source = GL_TEXTURE; break;
    case D3DTA_TFACTOR: source = GL_CONSTANT; break;
    case D3DTA_CURRENT:
    case D3DTA_TEMP: source = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS; break;
    default: source = GL_PRIMARY_COLOR; break;  // diffuse (and specular, which is added later)
  }
  const bool complement = arg & D3DTA_COMPLEMENT;
  GLenum operand;
  if (alpha || (arg & D3DTA_ALPHAREPLICATE))
    operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
  else
    operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
  glTexEnvi(GL_TEXTURE_ENV, GLenum((alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB) + slot), GLint(source));
  glTexEnvi(GL_TEXTURE_ENV, GLenum((alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB) + slot), GLint(operand));
}

void SetCombine(DWORD op, DWORD arg1, DWORD arg2, bool alpha, DWORD stage) {
  GLenum function = GL_MODULATE;
  GLint scale = 1;
  DWORD first = arg1, second = arg2;
  DWORD blendSource = D3DTA_DIFFUSE;
  switch (op) {
    case D3DTOP_DISABLE: function = GL_REPLACE, first = D3DTA_CURRENT; break;
    case D3DTOP_SELECTARG1: function = GL_REPLACE; break;
    case D3DTOP_SELECTARG2: function = GL_REPLACE, first = arg2; break;
    case D3DTOP_MODULATE: break;
    case D3DTOP_MODULATE2X: scale = 2; break;
    case D3DTOP_MODULATE4X: scale = 4; break;
    case D3DTOP_ADD:
    case D3DTOP_ADDSMOOTH: function = GL_ADD; break;
    case D3DTOP_ADDSIGNED: function = GL_ADD_SIGNED; break;
    case D3DTOP_ADDSIGNED2X: function = GL_ADD_SIGNED, scale = 2; break;
    case D3DTOP_SUBTRACT: function = GL_SUBTRACT; break;
    case D3DTOP_BLENDDIFFUSEALPHA: function = GL_INTERPOLATE, blendSource = D3DTA_DIFFUSE; break;
    case D3DTOP_BLENDTEXTUREALPHA: function = GL_INTERPOLATE, blendSource = D3DTA_TEXTURE; break;
    case D3DTOP_BLENDFACTORALPHA: function = GL_INTERPOLATE, blendSource = D3DTA_TFACTOR; break;
    case D3DTOP_BLENDCURRENTALPHA: function = GL_INTERPOLATE, blendSource = D3DTA_CURRENT; break;
    case D3DTOP_DOTPRODUCT3: function = alpha ? GL_MODULATE : GL_DOT3_RGB; break;
    default: break;
  }
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, GLint(function));
  glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
  SetCombineSource(0, first, alpha, stage);
  SetCombineSource(1, second, alpha, stage);
  SetCombineSource(2, blendSource | D3DTA_ALPHAREPLICATE, alpha, stage);
}

GLint MinFilterOf(DWORD minFilter, DWORD mipFilter) {
  const bool linear = minFilter >= D3DTEXF_LINEAR;
  if (mipFilter == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
  if (mipFilter == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// Whether two sets of render states make the same raster states: the
// alpha test's enable is decided with each draw, so a draw that only turns
// the test on or off sends nothing else again.
bool SameRasterStates(const std::array<DWORD, 256>& a, const std::array<DWORD, 256>& b) {
  constexpr size_t kAlphaTest = D3DRS_ALPHATESTENABLE;
  return std::equal(a.begin(), a.begin() + kAlphaTest, b.begin()) &&
         std::equal(a.begin() + kAlphaTest + 1, a.end(), b.begin() + kAlphaTest + 1);
}

// 1 when every pretransformed vertex has rhw 1.
bool AllRhwOne(const uint8_t* base, UINT stride, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    float rhw;
    std::memcpy(&rhw, base + size_t(i) * stride + 12, sizeof rhw);
    if (rhw != 1.0f) return false;
  }
  return true;
}

// The colours at `first` in each of the count vertices: whether they are
// all one colour (the first's), and the least alpha among them.
struct ColourSpan {
  bool one = false;
  DWORD first = 0;
  unsigned leastAlpha = 255;
};

ColourSpan SpanOfColours(const uint8_t* first, UINT stride, UINT count) {
  ColourSpan span;
  if (count == 0) return span;
  std::memcpy(&span.first, first, sizeof span.first);
  span.one = true;
  span.leastAlpha = span.first >> 24;
  // Most draws carry one colour: a vertex like the first costs a compare.
  for (UINT i = 1; i < count; ++i) {
    DWORD next;
    std::memcpy(&next, first + size_t(i) * stride, sizeof next);
    if (next == span.first) continue;
    span.one = false;
    span.leastAlpha = std::min<unsigned>(span.leastAlpha, next >> 24);
  }
  return span;
}

// The material's alpha as the least 8-bit step it reaches.
unsigned AlphaStepOf(float alpha) { return unsigned(std::clamp(alpha, 0.0f, 1.0f) * 255.0f); }

GLint AddressOf(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

}  // namespace

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  const UINT count = VertexCountOf(type, primitiveCount);
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, vertices, count, stride, nullptr, D3DFMT_UNKNOWN, 0);
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertexIndices,
                                       UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                       const void* vertices, UINT stride) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !indices) return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  return Draw(type, primitiveCount, vertices, minVertexIndex + numVertexIndices, stride, indices, indexFormat,
              VertexCountOf(type, primitiveCount));
}

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT vertexCount,
                     UINT stride, const void* indices, D3DFORMAT indexFormat, UINT indexCount) {
  if (!inScene_ || !vertices || stride == 0) return D3DERR_INVALIDCALL;
  const VertexLayout layout = LayoutOf(vertexShader_);
  if (!layout.valid || layout.size > stride) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return D3D_OK;
  gl::ScopedContext scope(context_, /*keep=*/true);
  if (!scope.ok() || !BindTargets()) return D3DERR_INVALIDCALL;
  gl::NoteDrawing();

  // Each group of states goes again only when what it reads changed. The
  // light sources are placed under the view matrix, so they go whenever the
  // placement went.
  const bool targetAlpha = FindFormat(renderTarget_->desc().Format)->alpha;
  const bool rasterSent = sent_.valid && SameRasterStates(sent_.renderStates, renderStates_) &&
                          sent_.depthStencil == depthStencil_ && sent_.targetAlpha == targetAlpha;
  const bool placementSent = sent_.valid && sent_.pretransformed == layout.pretransformed &&
                             SameBytes(sent_.viewport, viewport_) && sent_.targetWidth == renderTarget_->width() &&
                             sent_.targetHeight == renderTarget_->height() &&
                             SameBytes(sent_.projection, projection_) && SameBytes(sent_.view, view_);
  const DWORD* rs = renderStates_.data();
  const std::array<DWORD, 7> lightingStates = {rs[D3DRS_LIGHTING],        rs[D3DRS_AMBIENT],
                                               rs[D3DRS_SPECULARENABLE],  rs[D3DRS_COLORVERTEX],
                                               rs[D3DRS_DIFFUSEMATERIALSOURCE], rs[D3DRS_AMBIENTMATERIALSOURCE],
                                               rs[D3DRS_EMISSIVEMATERIALSOURCE]};
  const bool lightingSent = sent_.valid && sent_.vertexShader == vertexShader_ &&
                            sent_.lightingStates == lightingStates && SameBytes(sent_.material, material_);
  const bool lit = rs[D3DRS_LIGHTING] && !layout.pretransformed;
  if (!rasterSent) ApplyRasterStates();
  bool modelViewIsView = false;
  if (!placementSent) {
    ApplyViewport();
    ApplyTransforms(layout.pretransformed);
    modelViewIsView = !layout.pretransformed;
    sent_.lightsSent = false;
  }
  if (lit && !(sent_.lightsSent && sent_.lightsVersion == lightsVersion_)) {
    if (!modelViewIsView) glLoadMatrixf(&view_._11);
    modelViewIsView = true;
    ApplyLightSources();
    sent_.lightsSent = true;
    sent_.lightsVersion = lightsVersion_;
  }
  if (!lightingSent) ApplyLighting(vertexShader_);
  if (!layout.pretransformed && (modelViewIsView || !SameBytes(sent_.world, world_))) {
    const D3DMATRIX worldView = Multiply(world_, view_);
    glLoadMatrixf(&worldView._11);
  }
  sent_.valid = true;
  sent_.renderStates = renderStates_;
  sent_.depthStencil = depthStencil_;
  sent_.targetAlpha = targetAlpha;
  sent_.pretransformed = layout.pretransformed;
  sent_.viewport = viewport_;
  sent_.targetWidth = renderTarget_->width(), sent_.targetHeight = renderTarget_->height();
  sent_.vertexShader = vertexShader_;
  sent_.lightingStates = lightingStates;
  sent_.world = world_, sent_.view = view_, sent_.projection = projection_;
  sent_.material = material_;
  ApplyTextureStages();

  const uint8_t* base = static_cast<const uint8_t*>(vertices);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (layout.pretransformed && AllRhwOne(base, stride, vertexCount)) {
    // (x, y, z, 1) is already its own homogeneous form (2D marks): read as
    // it lies.
    glVertexPointer(4, GL_FLOAT, GLsizei(stride), base);
  } else if (layout.pretransformed) {
    // (x, y, z, rhw) becomes the homogeneous (x, y, z, 1) / rhw, which keeps
    // texture coordinates perspective-correct.
    scratch_.resize(size_t(vertexCount) * 4);
    for (UINT i = 0; i < vertexCount; ++i) {
      float v[4];
      std::memcpy(v, base + size_t(i) * stride, sizeof(v));
      const float w = v[3] != 0.0f ? 1.0f / v[3] : 1.0f;
      scratch_[4 * i] = v[0] * w, scratch_[4 * i + 1] = v[1] * w, scratch_[4 * i + 2] = v[2] * w;
      scratch_[4 * i + 3] = w;
    }
    glVertexPointer(4, GL_FLOAT, 0, scratch_.data());
  } else {
    glVertexPointer(3, GL_FLOAT, GLsizei(stride), base);
  }
  // A missing array stands in as a current value. OpenGL leaves that value
  // undefined after a draw that had the array, and every change of one makes
  // Mesa set up its vertex input again, so each is set only when it is not
  // known to hold already.
  auto useArray = [](AttributeSource& was, GLenum array) {
    if (was != AttributeSource::Array) glEnableClientState(array);
    was = AttributeSource::Array;
  };
  auto useDefault = [](AttributeSource& was, GLenum array) {
    if (was == AttributeSource::Default) return false;
    glDisableClientState(array);
    was = AttributeSource::Default;
    return true;
  };
  if (layout.normal >= 0) {
    useArray(attributes_.normal, GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, GLsizei(stride), base + layout.normal);
  } else if (useDefault(attributes_.normal, GL_NORMAL_ARRAY)) {
    glNormal3f(0.0f, 0.0f, 0.0f);  // lit without normals: ambient and emissive only
  }
  // The vertex colours are looked at once, for both uses below; a lit
  // draw's only when its alpha follows them.
  const bool alphaTestOn = rs[D3DRS_ALPHATESTENABLE] != 0;
  const bool litAlphaFromColours = alphaTestOn && texturingUnits_ == 0 && rs[D3DRS_COLORVERTEX] &&
                                   rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
  const bool colourSpanUsed = layout.diffuse >= 0 && (!lit || litAlphaFromColours);
  const ColourSpan colours =
      colourSpanUsed ? SpanOfColours(base + layout.diffuse, stride, vertexCount) : ColourSpan{};
  const bool alphaTest = alphaTestOn && AlphaTestNeeded(layout.diffuse >= 0, lit, colours.leastAlpha);
  if (!rasterSent || sent_.alphaTest != alphaTest) SetEnabled(GL_ALPHA_TEST, alphaTest);
  sent_.alphaTest = alphaTest;

  // One colour in every vertex of an unlit draw (a wire frame) is set once:
  // Mesa then neither fetches nor interpolates it per vertex. Lit draws keep
  // the array: a current colour equal to the last one would not reach the
  // material that follows the vertex colour.
  if (layout.diffuse >= 0 && !lit && colours.one) {
    const DWORD diffuse = colours.first;
    if (attributes_.diffuse == AttributeSource::Array) glDisableClientState(GL_COLOR_ARRAY);
    attributes_.diffuse = AttributeSource::Constant;
    glColor4ub(GLubyte(diffuse >> 16), GLubyte(diffuse >> 8), GLubyte(diffuse), GLubyte(diffuse >> 24));
  } else if (layout.diffuse >= 0) {
    useArray(attributes_.diffuse, GL_COLOR_ARRAY);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), base + layout.diffuse);
  } else if (useDefault(attributes_.diffuse, GL_COLOR_ARRAY)) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (layout.specular >= 0) {
    useArray(attributes_.specular, GL_SECONDARY_COLOR_ARRAY);
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(stride), base + layout.specular);
  } else if (useDefault(attributes_.specular, GL_SECONDARY_COLOR_ARRAY)) {
    glSecondaryColor3f(0.0f, 0.0f, 0.0f);
  }
  GLenum clientUnit = GL_TEXTURE0;
  for (DWORD stage = 0; stage < 8; ++stage) {
    const unsigned set = stageStates_[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    AttributeSource& was = attributes_.texCoords[stage];
    const bool fromArray = set < layout.texCount;
    if (!fromArray && was == AttributeSource::Default) continue;
    if (clientUnit != GL_TEXTURE0 + stage) glClientActiveTexture(clientUnit = GL_TEXTURE0 + stage);
    if (fromArray) {
      useArray(was, GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(GLint(layout.texSize[set]), GL_FLOAT, GLsizei(stride), base + layout.texOffset[set]);
    } else if (useDefault(was, GL_TEXTURE_COORD_ARRAY)) {
      glMultiTexCoord4f(GL_TEXTURE0 + stage, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }
  if (clientUnit != GL_TEXTURE0) glClientActiveTexture(GL_TEXTURE0);

  // The indices name vertices below vertexCount (the call's range), which
  // spares Mesa a search of the indices for it.
  if (indices)
    glDrawRangeElements(ModeOf(type), 0, vertexCount - 1, GLsizei(indexCount),
                        indexFormat == D3DFMT_INDEX16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, indices);
  else
    glDrawArrays(ModeOf(type), 0, GLsizei(vertexCount));
  return D3D_OK;
}

// The alpha test drops nothing when every fragment's alpha is known to pass
// it; OpenGL then runs without it, and llvmpipe tests depth before shading
// instead of after. Without texturing a fragment's alpha lies between its
// vertices' alphas: the vertex colours' (unlit, or lit with the diffuse
// material following them), the diffuse material's (lit), or 1 (no
// colour). A margin of one 8-bit step above the reference keeps the
// interpolation's rounding out of the answer.
bool Device::AlphaTestNeeded(bool vertexColours, bool lit, unsigned leastVertexAlpha) const {
  const DWORD* rs = renderStates_.data();
  const DWORD function = rs[D3DRS_ALPHAFUNC];
  if (function == D3DCMP_ALWAYS) return false;
  if (texturingUnits_ != 0 || (function != D3DCMP_GREATER && function != D3DCMP_GREATEREQUAL)) return true;
  const bool fromVertices =
      vertexColours && (!lit || (rs[D3DRS_COLORVERTEX] && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1));
  unsigned least = 255;
  if (fromVertices)
    least = leastVertexAlpha;
  else if (lit)
    least = AlphaStepOf(material_.Diffuse.a);
  return least <= (rs[D3DRS_ALPHAREF] & 255);
}

void Device::ApplyViewport() {
  const GLint targetHeight = GLint(renderTarget_->height());
  glViewport(GLint(viewport_.X), targetHeight - GLint(viewport_.Y + viewport_.Height), GLsizei(viewport_.Width),
             GLsizei(viewport_.Height));
  glDepthRange(viewport_.MinZ, viewport_.MaxZ);
  glDisable(GL_SCISSOR_TEST);
}

void Device::ApplyRasterStates() {
  const DWORD* rs = renderStates_.data();
  const bool depth = depthStencil_ && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  SetEnabled(GL_DEPTH_TEST, depth);
  glDepthFunc(CompareOf(rs[D3DRS_ZFUNC]));
  glDepthMask(depth && rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

  static const GLenum kFill[] = {GL_FILL, GL_POINT, GL_LINE, GL_FILL};
  glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] <= 3 ? kFill[rs[D3DRS_FILLMODE]] : GL_FILL);
  glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);

  // The target's rows are upright as OpenGL sees them, so "clockwise on the
  // screen" is clockwise in OpenGL's window coordinates too.
  const DWORD cull = rs[D3DRS_CULLMODE];
  SetEnabled(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
  glCullFace(GL_BACK);
  glFrontFace(cull == D3DCULL_CW ? GL_CCW : GL_CW);

  // The alpha test's enable goes with each draw (AlphaTestNeeded).
  glAlphaFunc(CompareOf(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 255) / 255.0f);

  SetEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
  GLenum source = BlendOf(rs[D3DRS_SRCBLEND]), destination = BlendOf(rs[D3DRS_DESTBLEND]);
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) source = GL_ONE_MINUS_SRC_ALPHA, destination = GL_SRC_ALPHA;
  if (!FindFormat(renderTarget_->desc().Format)->alpha)
    source = WithoutDestinationAlpha(source), destination = WithoutDestinationAlpha(destination);
  glBlendFunc(source, destination);
  static const GLenum kEquation[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN,
                                     GL_MAX};
  glBlendEquation(rs[D3DRS_BLENDOP] <= 5 ? kEquation[rs[D3DRS_BLENDOP]] : GL_FUNC_ADD);

  const bool stencil = depthStencil_ && FindFormat(depthStencil_->desc().Format)->stencil && rs[D3DRS_STENCILENABLE];
  SetEnabled(GL_STENCIL_TEST, stencil);
  glStencilFunc(CompareOf(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
  glStencilOp(StencilOpOf(rs[D3DRS_STENCILFAIL]), StencilOpOf(rs[D3DRS_STENCILZFAIL]),
              StencilOpOf(rs[D3DRS_STENCILPASS]));
  glStencilMask(rs[D3DRS_STENCILWRITEMASK]);

  const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  glColorMask(mask & D3DCOLORWRITEENABLE_RED ? GL_TRUE : GL_FALSE, mask & D3DCOLORWRITEENABLE_GREEN ? GL_TRUE : GL_FALSE,
              mask & D3DCOLORWRITEENABLE_BLUE ? GL_TRUE : GL_FALSE, mask & D3DCOLORWRITEENABLE_ALPHA ? GL_TRUE : GL_FALSE);

  const DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
  SetEnabled(GL_FOG, rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE);
  if (rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE) {
    static const GLint kFog[] = {GL_LINEAR, GL_EXP, GL_EXP2, GL_LINEAR};
    float colour[4];
    Unpack(rs[D3DRS_FOGCOLOR], colour);
    glFogi(GL_FOG_MODE, kFog[fogMode & 3]);
    glFogf(GL_FOG_START, AsFloat(rs[D3DRS_FOGSTART]));
    glFogf(GL_FOG_END, AsFloat(rs[D3DRS_FOGEND]));
    glFogf(GL_FOG_DENSITY, AsFloat(rs[D3DRS_FOGDENSITY]));
    glFogfv(GL_FOG_COLOR, colour);
  }
  const DWORD bias = rs[D3DRS_ZBIAS];
  SetEnabled(GL_POLYGON_OFFSET_FILL, bias != 0);
  glPolygonOffset(0.0f, -float(bias));
  SetEnabled(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != 0);
  glPointSize(std::max(1.0f, AsFloat(rs[D3DRS_POINTSIZE])));
}

void Device::ApplyTransforms(bool pretransformed) {
  const bool zeroToOne = gl::Caps().clipControl;
  glMatrixMode(GL_PROJECTION);
  if (pretransformed) {
    // Pixel coordinates of the whole target (integers on pixel centres, y
    // down) with z taken as the depth itself; clipped to the viewport.
    const float w = float(renderTarget_->width()), h = float(renderTarget_->height());
    GLfloat m[16] = {};
    m[0] = 2.0f / w, m[12] = (1.0f - 2.0f * kTieShift) / w - 1.0f;
    m[5] = -2.0f / h, m[13] = 1.0f - (1.0f - 2.0f * kTieShift) / h;
    m[10] = zeroToOne ? 1.0f : 2.0f, m[14] = zeroToOne ? 0.0f : -1.0f;
    m[15] = 1.0f;
    glLoadMatrixf(m);
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glDepthRange(0.0, 1.0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(viewport_.X), GLint(h) - GLint(viewport_.Y + viewport_.Height), GLsizei(viewport_.Width),
              GLsizei(viewport_.Height));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return;
  }
  // Direct3D puts pixel centres where OpenGL puts pixel corners: shift by
  // half a pixel, and map depth 0..1 to -1..1 where clip control is missing.
  D3DMATRIX adjust{};
  adjust._11 = adjust._22 = adjust._33 = adjust._44 = 1.0f;
  adjust._41 = (1.0f - 2.0f * kTieShift) / float(viewport_.Width);
  adjust._42 = -(1.0f - 2.0f * kTieShift) / float(viewport_.Height);
  if (!zeroToOne) adjust._33 = 2.0f, adjust._43 = -1.0f;
  const D3DMATRIX projection = Multiply(projection_, adjust);
  glLoadMatrixf(&projection._11);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(&view_._11);  // lights are placed in world space under the view
}

void Device::ApplyLighting(DWORD fvf) {
  const DWORD* rs = renderStates_.data();
  const bool pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  const bool specular = rs[D3DRS_SPECULARENABLE] != 0;
  if (!rs[D3DRS_LIGHTING] || pretransformed) {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    SetEnabled(GL_COLOR_SUM, specular && (fvf & D3DFVF_SPECULAR));
    return;
  }
  glDisable(GL_COLOR_SUM);
  glEnable(GL_LIGHTING);
  // Without specular light the secondary colour is black and the viewer's
  // place unused; asking for them anyway costs every vertex and fragment.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, specular ? GL_TRUE : GL_FALSE);
  float ambient[4];
  Unpack(rs[D3DRS_AMBIENT], ambient);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

  // The material is sent whole before colour tracking starts, since tracking
  // overwrites OpenGL's copy of it.
  glDisable(GL_COLOR_MATERIAL);
  const GLfloat noSpecular[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &material_.Ambient.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &material_.Diffuse.r);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &material_.Specular.r : noSpecular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material_.Emissive.r);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
  if (rs[D3DRS_COLORVERTEX] && (fvf & D3DFVF_DIFFUSE)) {
    const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool ambientFromColour = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
    const bool emissive = rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1;
    GLenum mode = 0;
    if (diffuse && ambientFromColour)
      mode = GL_AMBIENT_AND_DIFFUSE;
    else if (diffuse)
      mode = GL_DIFFUSE;
    else if (ambientFromColour)
      mode = GL_AMBIENT;
    else if (emissive)
      mode = GL_EMISSION;
    if (mode) {
      glColorMaterial(GL_FRONT_AND_BACK, mode);
      glEnable(GL_COLOR_MATERIAL);
    }
  }
}

// Under the view matrix: Direct3D places lights in world space.
void Device::ApplyLightSources() {
  GLenum unit = GL_LIGHT0;
  for (const auto& [index, slot] : lights_) {
    if (!slot.enabled || unit > GL_LIGHT7) continue;
    const D3DLIGHT8& l = slot.light;
    glEnable(unit);
    glLightfv(unit, GL_AMBIENT, &l.Ambient.r);
    glLightfv(unit, GL_DIFFUSE, &l.Diffuse.r);
    glLightfv(unit, GL_SPECULAR, &l.Specular.r);
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
      // Direct3D gives the direction the light travels; OpenGL the direction
      // towards the light.
      const GLfloat position[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
      glLightfv(unit, GL_POSITION, position);
      glLightf(unit, GL_SPOT_CUTOFF, 180.0f);
      glLightf(unit, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(unit, GL_LINEAR_ATTENUATION, 0.0f);
      glLightf(unit, GL_QUADRATIC_ATTENUATION, 0.0f);
    } else {
      const GLfloat position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
      glLightfv(unit, GL_POSITION, position);
      glLightf(unit, GL_CONSTANT_ATTENUATION, l.Attenuation0);
      glLightf(unit, GL_LINEAR_ATTENUATION, l.Attenuation1);
      glLightf(unit, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
      if (l.Type == D3DLIGHT_SPOT) {
        glLightfv(unit, GL_SPOT_DIRECTION, &l.Direction.x);
        glLightf(unit, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
        glLightf(unit, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
      } else {
        glLightf(unit, GL_SPOT_CUTOFF, 180.0f);
      }
    }
    ++unit;
  }
  for (; unit <= GL_LIGHT7; ++unit) glDisable(unit);
}

void Device::ApplyTextureStages() {
  static const uint8_t kBlackPalette[256 * 4] = {};
  const uint8_t* palette = CurrentPalette();
  bool active = true;
  GLenum unit = GL_TEXTURE0;
  for (DWORD stage = 0; stage < 8; ++stage) {
    const DWORD* ts = stageStates_[stage].data();
    active = active && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    // Only textures of this device reach the stages (SetTexture checks).
    Texture* texture = static_cast<Texture*>(static_cast<IDirect3DTexture8*>(textures_[stage]));
    const unsigned bit = 1u << stage;
    if (!active || !texture) {
      // Units left off need nothing; OpenGL starts with every one off.
      if (!(texturingUnits_ & bit)) continue;
      if (unit != GL_TEXTURE0 + stage) glActiveTexture(unit = GL_TEXTURE0 + stage);
      glDisable(GL_TEXTURE_2D);
      texturingUnits_ &= ~bit;
      continue;
    }
    if (unit != GL_TEXTURE0 + stage) glActiveTexture(unit = GL_TEXTURE0 + stage);
    if (!(texturingUnits_ & bit)) glEnable(GL_TEXTURE_2D);
    texturingUnits_ |= bit;
    texture->Bind(paletteVersion_, palette ? palette : kBlackPalette);
    const std::array<GLint, 5> sampler = {MinFilterOf(ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER]),
                                          ts[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST,
                                          AddressOf(ts[D3DTSS_ADDRESSU]), AddressOf(ts[D3DTSS_ADDRESSV]),
                                          GLint(ts[D3DTSS_BORDERCOLOR])};
    if (texture->samplerCache() != sampler) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler[0]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler[1]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler[2]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler[3]);
      float border[4];
      Unpack(ts[D3DTSS_BORDERCOLOR], border);
      glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
      texture->samplerCache() = sampler;
    }
    // The unit's combiner is its own state, which nothing but a stage's
    // draw changes: it goes again only when what it is made of changed.
    const StageCombiner combiner = {ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2],
                                    ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2],
                                    renderStates_[D3DRS_TEXTUREFACTOR]};
    if ((combinersSent_ & bit) && sentCombiners_[stage] == combiner) continue;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    float factor[4];
    Unpack(renderStates_[D3DRS_TEXTUREFACTOR], factor);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    SetCombine(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false, stage);
    SetCombine(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true, stage);
    sentCombiners_[stage] = combiner;
    combinersSent_ |= bit;
  }
  if (unit != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0);
}

}  // namespace vesk::d3d
