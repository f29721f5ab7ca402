// The Direct3D device wrapper: a cache of 40 render states and of six states
// and the texture of each of the eight texture stages, so that a state that
// is already set costs a table look-up and no call to the device.
#pragma once

#include <cstdint>

#include "DXObject.h"
#include "IntGeometry.h"
#include "Math3D.h"

class CDXCamera;
class CDXMaterial;
class CDXRenderTargetSet;
class CDXSurface;
class CDXTexture;

class CDXStateEntry {
 public:
  // 0 and nothing changed when not forced and the value is already cached.
  int SetValue(DWORD value, int force) {
    if (!force && value == m_dwValue) return 0;
    m_dwValue = value;
    return 1;
  }

  DWORD m_dwState = 0;
  DWORD m_dwValue = 0;
};

class CDXRenderStateTable {
 public:
  static constexpr int kCount = 40;

  CDXRenderStateTable() { Reset(); }
  // The cached state ids in their fixed order, every value 0.
  void Reset();
  void CopyFrom(const CDXRenderStateTable& other);
  const CDXStateEntry& GetAt(int index) const { return m_Entries[index]; }
  CDXStateEntry& GetAt(int index) { return m_Entries[index]; }
  void SetAt(int index, const CDXStateEntry& entry) { m_Entries[index] = entry; }
  // The index of the state, its entry copied out; -1 when not cached.
  int Find(DWORD state, CDXStateEntry* entry = nullptr) const;

 private:
  CDXStateEntry m_Entries[kCount];
};

class CDXTextureStageTable {
 public:
  static constexpr int kCount = 6;

  CDXTextureStageTable() { Reset(); }
  // The six ids with values 0; the texture is left as it is.
  void Reset();
  int Find(DWORD state, CDXStateEntry* entry = nullptr) const;
  const CDXStateEntry& GetAt(int index) const { return m_Entries[index]; }
  CDXStateEntry& GetAt(int index) { return m_Entries[index]; }
  int SetTexture(IDirect3DBaseTexture8* texture, int force) {
    if (!force && texture == m_pTexture) return 0;
    m_pTexture = texture;
    return 1;
  }
  IDirect3DBaseTexture8* GetTexture() const { return m_pTexture; }

 private:
  CDXStateEntry m_Entries[kCount];
  IDirect3DBaseTexture8* m_pTexture = nullptr;  // recorded only, never owned
};

class CDXDevice : public CDXInterface {
 public:
  // What the last cached call did.
  enum : uint8_t { kUnchanged = 0, kSet = 1, kFailed = 2 };

  CDXDevice();
  ~CDXDevice() override;

  void Clear() override;
  int ReleaseInterface() override;
  // Reads back the render states, the stage states and textures, and the
  // device's own render target and depth buffer; 1 when all could be read.
  int OnAttach() override;

  IDirect3DDevice8* GetDevice() const { return static_cast<IDirect3DDevice8*>(m_pInterface); }

  int BeginScene();
  int EndScene();
  int Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
  int DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
  // The world transform (type 256) is also kept, even when the call fails.
  int SetTransform(D3DTRANSFORMSTATETYPE type, const float* matrix);
  int SetMaterial(const D3DMATERIAL8& material);
  int SetLight(DWORD index, const D3DLIGHT8& light);
  int LightEnable(DWORD index, BOOL enable);
  int SetAmbient(D3DCOLOR colour);
  int GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
  int GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value);
  // The texture comes with a reference the caller releases.
  int GetTexture(DWORD stage, IDirect3DBaseTexture8** texture);

  int SetRenderState(D3DRENDERSTATETYPE state, DWORD value, int force);
  void SetRenderStateTable(const CDXRenderStateTable& table, int force);
  void GetRenderStateTable(CDXRenderStateTable& table) const { table.CopyFrom(m_RenderStates); }
  int SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value, int force);
  int SetTexture(DWORD stage, CDXTexture* texture, int force);
  int SetTextureInterface(DWORD stage, IDirect3DBaseTexture8* texture, int force);
  int ResetTexture(DWORD stage, int force);
  int SetVertexShader(DWORD fvf, int force);

  int GetRenderTarget(CDXSurface& surface);
  int GetDepthStencilSurface(CDXSurface& surface);
  int GetRenderTargets();
  int SetRenderTarget(CDXSurface* target, CDXSurface* depth);
  int SetRenderTargetKeepDepth(CDXSurface& target);
  int SetRenderTargetSet(CDXRenderTargetSet& set);
  int RestoreRenderTarget();
  int CreateRenderTarget(CDXSurface& surface, const CIntPoint& size, D3DFORMAT format,
                         D3DMULTISAMPLE_TYPE multiSample, int lockable);
  int CreateDepthStencilSurface(CDXSurface& surface, const CIntPoint& size, D3DFORMAT format,
                                D3DMULTISAMPLE_TYPE multiSample);
  int SetCamera(const CDXCamera& camera);

  int ReadRenderStates();
  int ReadTextureStageStates();

  uint8_t GetRenderStateResult() const { return m_byRenderStateResult; }
  uint8_t GetTextureStageResult() const { return m_byTextureStageResult; }
  DWORD GetVertexShader() const { return m_dwVertexShader; }
  const CMatrix4& GetWorldMatrix() const { return m_WorldMatrix; }
  const CDXMaterial& GetMaterial() const { return *m_pMaterial; }
  const CDXRenderStateTable& GetRenderStates() const { return m_RenderStates; }
  const CDXTextureStageTable& GetTextureStage(DWORD stage) const { return m_TextureStages[stage]; }
  CDXSurface& GetOwnRenderTarget() { return *m_pRenderTarget; }
  CDXSurface& GetOwnDepthStencil() { return *m_pDepthStencil; }

 protected:
  void ResetCaches();

  DWORD m_dwVertexShader = 0;
  CDXSurface* m_pRenderTarget;
  CDXSurface* m_pDepthStencil;
  CDXMaterial* m_pMaterial;
  CMatrix4Obj m_WorldMatrix;
  uint8_t m_byRenderStateResult = kUnchanged;
  CDXRenderStateTable m_RenderStates;
  CDXTextureStageTable m_TextureStages[8];
  uint8_t m_byTextureStageResult = kUnchanged;
};
