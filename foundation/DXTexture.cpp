/*
 * Creates a texture, or takes over one already made, and keeps the size of its level 0 with it.
 * Attach releases the old texture before storing the new one and reading its size.
 */
#include "DXTexture.h"

#include "DXDevice.h"
#include "DXSurface.h"

int CDXTexture::Create(CDXDevice& device, const CIntPoint& size, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                       UINT levels) {
  m_uLevels = levels;
  IDirect3DTexture8* texture = nullptr;
  if (!KeepResult(
          device.GetDevice()->CreateTexture(UINT(size.x), UINT(size.y), levels, usage, format, pool, &texture)))
    return 0;
  Attach(texture, 1);
  return 1;
}

void CDXTexture::Attach(IDirect3DTexture8* texture, int owned) {
  Release();
  m_pTexture = texture;
  m_bOwned = owned;
  // With a texture present this also replaces m_hrLast by the result of GetLevelDesc; a null one
  // leaves m_Size as it was.
  UpdateSize();
}

void CDXTexture::Release() {
  if (m_bOwned && m_pTexture) m_hrLast = HRESULT(m_pTexture->Release());
  m_pTexture = nullptr;
}

int CDXTexture::GetSurfaceLevel(UINT level, CDXSurface& surface) {
  IDirect3DSurface8* found = nullptr;
  if (!KeepResult(m_pTexture->GetSurfaceLevel(level, &found))) return 0;
  surface.Attach(found, 1);
  return 1;
}

void CDXTexture::UpdateSize() {
  D3DSURFACE_DESC desc;
  if (m_pTexture && KeepResult(m_pTexture->GetLevelDesc(0, &desc)))
    m_Size.Set(int32_t(desc.Width), int32_t(desc.Height));
}
