// The OpenGL calls that write pixels, as the platform exports them: each one
// notes the drawing for the current context and goes on to Mesa's own. The
// list is every call that can write into a framebuffer, the fixed-function
// ones included; vertices given between glBegin and glEnd count from glBegin.
#include "windows.h"  // first: the GL headers leave Windows' macros alone

#include <EGL/egl.h>

#include <cstring>

#include "gl_backend.h"
#include "wgl_drawing.h"

// X(name, parameters, arguments)
#define VESK_GL_DRAWING_CALLS(X)                                                                                    \
  X(glClear, (GLbitfield mask), (mask))                                                                             \
  X(glBegin, (GLenum mode), (mode))                                                                                 \
  X(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                                   \
  X(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), (mode, count, type, indices))     \
  X(glCallList, (GLuint list), (list))                                                                              \
  X(glCallLists, (GLsizei n, GLenum type, const GLvoid* lists), (n, type, lists))                                   \
  X(glDrawPixels, (GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels),                 \
    (width, height, format, type, pixels))                                                                          \
  X(glCopyPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum type), (x, y, width, height, type))       \
  X(glBitmap,                                                                                                       \
    (GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,                     \
     const GLubyte* bitmap),                                                                                        \
    (width, height, xorig, yorig, xmove, ymove, bitmap))                                                            \
  X(glRectd, (GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2), (x1, y1, x2, y2))                                \
  X(glRectf, (GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2), (x1, y1, x2, y2))                                    \
  X(glRecti, (GLint x1, GLint y1, GLint x2, GLint y2), (x1, y1, x2, y2))                                            \
  X(glRects, (GLshort x1, GLshort y1, GLshort x2, GLshort y2), (x1, y1, x2, y2))                                    \
  X(glRectdv, (const GLdouble* v1, const GLdouble* v2), (v1, v2))                                                   \
  X(glRectfv, (const GLfloat* v1, const GLfloat* v2), (v1, v2))                                                     \
  X(glRectiv, (const GLint* v1, const GLint* v2), (v1, v2))                                                         \
  X(glRectsv, (const GLshort* v1, const GLshort* v2), (v1, v2))                                                     \
  X(glEvalMesh1, (GLenum mode, GLint i1, GLint i2), (mode, i1, i2))                                                 \
  X(glEvalMesh2, (GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2), (mode, i1, i2, j1, j2))                     \
  X(glAccum, (GLenum op, GLfloat value), (op, value))                                                               \
  X(glDrawRangeElements, (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices),   \
    (mode, start, end, count, type, indices))                                                                       \
  X(glMultiDrawArrays, (GLenum mode, const GLint* first, const GLsizei* count, GLsizei drawcount),                  \
    (mode, first, count, drawcount))                                                                                \
  X(glMultiDrawElements,                                                                                            \
    (GLenum mode, const GLsizei* count, GLenum type, const void* const* indices, GLsizei drawcount),                \
    (mode, count, type, indices, drawcount))                                                                        \
  X(glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instancecount),                        \
    (mode, first, count, instancecount))                                                                            \
  X(glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount), \
    (mode, count, type, indices, instancecount))                                                                    \
  X(glDrawElementsBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint basevertex),     \
    (mode, count, type, indices, basevertex))                                                                       \
  X(glDrawRangeElementsBaseVertex,                                                                                  \
    (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices, GLint basevertex),     \
    (mode, start, end, count, type, indices, basevertex))                                                           \
  X(glDrawElementsInstancedBaseVertex,                                                                              \
    (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instancecount, GLint basevertex),        \
    (mode, count, type, indices, instancecount, basevertex))                                                        \
  X(glClearBufferiv, (GLenum buffer, GLint drawbuffer, const GLint* value), (buffer, drawbuffer, value))            \
  X(glClearBufferuiv, (GLenum buffer, GLint drawbuffer, const GLuint* value), (buffer, drawbuffer, value))          \
  X(glClearBufferfv, (GLenum buffer, GLint drawbuffer, const GLfloat* value), (buffer, drawbuffer, value))          \
  X(glClearBufferfi, (GLenum buffer, GLint drawbuffer, GLfloat depth, GLint stencil),                               \
    (buffer, drawbuffer, depth, stencil))                                                                           \
  X(glBlitFramebuffer,                                                                                              \
    (GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1,        \
     GLbitfield mask, GLenum filter),                                                                               \
    (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))

// Mesa's function is looked up once, on the first call.
#define VESK_GL_DRAWING_DEFINE(name, parameters, arguments)                          \
  extern "C" VESK_PLATFORM_API void name parameters {                                \
    static const auto real = reinterpret_cast<decltype(&::name)>(eglGetProcAddress(#name)); \
    vesk::wgl::NoteDrawing();                                                        \
    if (real) real arguments;                                                        \
  }
// Each entry becomes an exported C function with the GL signature, which resolves Mesa's address
// through EGL, notes the drawing and then forwards its arguments. A call such as glClear(mask)
// thus runs NoteDrawing() first and real(mask) second. The lookup by string is needed because the
// plain name inside the wrapper means the wrapper itself, so calling it would recurse. The first
// lookup's answer is kept for good, a null one included; the call is then still noted but draws
// nothing. The expansion has to stay at global scope, since decltype names each function as
// ::name.
VESK_GL_DRAWING_CALLS(VESK_GL_DRAWING_DEFINE)

namespace vesk::wgl {

// Compares the name with each entry of the drawing list in turn and answers with the address of
// the exported wrapper, not Mesa's, so that calls made through a fetched pointer still reach
// NoteDrawing. The match is exact and case-sensitive: "glClearBufferfi" does not stop at
// "glClear". The name must not be null, because strcmp reads it at once. Nothing is asked of EGL
// here; a wrapper looks up Mesa's function only when it is first called, so a found name does not
// prove that Mesa has the function.
FARPROC DrawingProc(const char* name) {
// The first macro parameter is called fn and not name, because the preprocessor would otherwise
// replace the function's own argument name inside strcmp as well, and the entry would be compared
// with itself. The other two parameters go unused here but must be declared, since the list hands
// three arguments to whatever macro it is given. The cast to FARPROC drops the signature, so a
// caller has to cast the pointer back to the function's real type before calling it.
#define VESK_GL_DRAWING_LOOKUP(fn, parameters, arguments) \
  if (std::strcmp(name, #fn) == 0) return reinterpret_cast<FARPROC>(&::fn);
  // Turns the list into a chain of if statements, one for each entry and in list order. For
  // "glRectf" the tests for the earlier entries fail, glRectd among them, and its own test returns
  // the wrapper's address. Because the same list also defines the wrappers, an entry added there
  // gains its export and its lookup together, and neither can be forgotten. The search is linear,
  // but its cost falls on fetching a pointer and not on the drawing calls made through it.
  VESK_GL_DRAWING_CALLS(VESK_GL_DRAWING_LOOKUP)
#undef VESK_GL_DRAWING_LOOKUP
  return nullptr;
}

}  // namespace vesk::wgl
