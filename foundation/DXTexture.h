// Textures of the Direct3D device, made from the system's pixel images.
#pragma once

#include "DXObject.h"
#include "IntGeometry.h"

class CDXDevice;
class CDXSurface;
class CPixelImage;

class CDXTexture : public CDXObject {
 public:
  CDXTexture() {}
  ~CDXTexture() override { Release(); }

  int Create(CDXDevice& device, const CIntPoint& size, D3DFORMAT format, D3DPOOL pool, DWORD usage, UINT levels);
  void Attach(IDirect3DTexture8* texture, int owned);
  void Release();
  int GetSurfaceLevel(UINT level, CDXSurface& surface);
  void UpdateSize();
  // A texture in the image's format (P8, A4R4G4B4, A1R5G5B5 or A8R8G8B8) of
  // the size, with the whole image loaded into level 0 when upload is 1.
  int CreateFromImage(CDXDevice& device, CPixelImage& image, const CIntPoint& size, int colourKey, DWORD reserved,
                      int upload);

  IDirect3DTexture8* GetInterface() const { return m_pTexture; }
  const CIntPoint& GetSize() const { return m_Size; }
  UINT GetLevels() const { return m_uLevels; }

 protected:
  IDirect3DTexture8* m_pTexture = nullptr;
  UINT m_uLevels = 0;
  CIntPoint m_Size;
  int m_bOwned = 0;
};
