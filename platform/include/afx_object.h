// MFC's root object with its run-time class record, and the command target.
#pragma once

#include "wintypes.h"

class CObject;

// The class record of a CObject class: name, size, base and (for classes
// declared creatable) the factory used by document templates.
struct VESK_PLATFORM_API CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  CRuntimeClass* m_pBaseClass;

  // NULL when the class is not creatable.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class VESK_PLATFORM_API CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;

  static CRuntimeClass classCObject;

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNAMIC(name)                        \
 public:                                             \
  static CRuntimeClass class##name;                  \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name) \
  DECLARE_DYNAMIC(name)         \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(name, base, factory)                                                        \
  CRuntimeClass name::class##name = {#name, (int)sizeof(name), 0xFFFF, factory, RUNTIME_CLASS(base)}; \
  CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) IMPLEMENT_RUNTIMECLASS_(name, base, nullptr)

#define IMPLEMENT_DYNCREATE(name, base)              \
  CObject* name::CreateObject() { return new name; } \
  IMPLEMENT_RUNTIMECLASS_(name, base, name::CreateObject)

// The data handed along with a WM_NOTIFY command to OnCmdMsg.
struct AFX_NOTIFY {
  LRESULT* pResult;
  struct tagNMHDR* pNMHDR;
};

// Receiver of routed commands. The framework's routing (view, document,
// frames, application) overrides OnCmdMsg.
class VESK_PLATFORM_API CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  // nCode: the notification code in the low word and, for WM_NOTIFY, the
  // message in the high word (pExtra is then an AFX_NOTIFY). TRUE when
  // handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
};
