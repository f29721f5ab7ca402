// What WGL needs to know of the program's drawing: the calls that can change
// a framebuffer's pixels pass through the platform, so that a scene already
// copied into its bitmap is copied again only when something was drawn since.
#pragma once

#include "windows.h"

namespace vesk::wgl {

// Called before every OpenGL call that may write pixels (defined with the
// contexts).
void NoteDrawing();

// The platform's own entry point for a drawing call fetched by name, or
// nullptr when the name is none of them.
FARPROC DrawingProc(const char* name);

}  // namespace vesk::wgl
