// D3DX 8 as the system uses it: the math helpers and image loading.
#pragma once

#include "d3d8.h"
#include "d3dx8math.h"
#include "d3dx8tex.h"
