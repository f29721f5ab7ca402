// The per-module resource tables that cmake's vesk_add_resources() compiles
// into a module. Each module's table registers itself when the module is
// loaded and leaves when it is unloaded, so FindResourceA finds a resource in
// exactly the module that carries it.
#pragma once

#include "wintypes.h"

struct VeskResourceEntry {
  // Numeric type (RT_*) or 0 when the type is named.
  unsigned typeId;
  // Upper-case type name ("PXB", "FRD") when typeId is 0, else null.
  const char* typeName;
  // Numeric id, or 0 when the resource is named.
  unsigned id;
  const char* name;
  const unsigned char* data;
  unsigned size;
};

// `anchor` is any address inside the module that owns the table.
VESK_PLATFORM_API void VeskRegisterResources(const void* anchor, const VeskResourceEntry* entries, unsigned count);
VESK_PLATFORM_API void VeskUnregisterResources(const VeskResourceEntry* entries);
