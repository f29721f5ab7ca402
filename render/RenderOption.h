// The render options of one 3D window: what it draws and through which
// device. Each edit view keeps one, the main frame one for the motion
// preview; the render option dialog edits a copy.
#pragma once

#include "RenderTypes.h"

// Vertex marks: all, only those not hidden by faces (depth pass), none.
enum { DRAWVERMODE_ALL = 0, DRAWVERMODE_SHOW = 1, DRAWVERMODE_NONE = 2 };

struct DT_RENDEROPTION {
  BOOL m_bDrawMesh;
  BOOL m_bEnableDrawMesh;
  BOOL m_bDrawJoint;
  BOOL m_bEnableDrawJoint;
  BOOL m_bEnableVertexMode;
  BYTE m_byDrawVertexMode;
  BOOL m_bDrawWireFrame;
  BOOL m_bEnableWireFrame;
  BOOL m_bEnableDevice[DEVICE_DEVTYPE_NUM];
  BYTE m_byRendDevice;
  float m_fLightDiffuse;

  BOOL IsDrawMesh() const { return m_bDrawMesh; }
  BOOL IsDrawJoint() const { return m_bDrawJoint; }
  BOOL IsDrawWireFrame() const { return m_bDrawWireFrame; }

  // The edit view's defaults: everything switchable, meshes and joints on,
  // all vertex marks, the first available device, full light.
  void SetViewDefaults(const BOOL* pEnableDevice);
  // The motion preview's: all zero, only the device and the light
  // changeable.
  void SetPreviewDefaults(const BOOL* pEnableDevice);
};

// The first device type that exists (OpenGL when none is marked).
inline BYTE FirstEnabledDevice(const BOOL* pEnableDevice) {
  for (BYTE type = 0; type < DEVICE_DEVTYPE_NUM; ++type) {
    if (pEnableDevice[type]) return type;
  }
  return DEVICE_DEVTYPE_GL;
}

inline void DT_RENDEROPTION::SetPreviewDefaults(const BOOL* pEnableDevice) {
  *this = DT_RENDEROPTION{};
  for (int type = 0; type < DEVICE_DEVTYPE_NUM; ++type) m_bEnableDevice[type] = pEnableDevice[type] ? 1 : 0;
  m_byRendDevice = FirstEnabledDevice(m_bEnableDevice);
}

inline void DT_RENDEROPTION::SetViewDefaults(const BOOL* pEnableDevice) {
  SetPreviewDefaults(pEnableDevice);
  m_bDrawMesh = 1;
  m_bEnableDrawMesh = 1;
  m_bDrawJoint = 1;
  m_bEnableDrawJoint = 1;
  m_bEnableVertexMode = 1;
  m_byDrawVertexMode = DRAWVERMODE_ALL;
  m_bDrawWireFrame = 0;
  m_bEnableWireFrame = 1;
  m_fLightDiffuse = 1.0f;
}
