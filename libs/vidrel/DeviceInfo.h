// The enumeration tree of one Direct3D object: adapters, their device types,
// the display modes each device can use, the depth formats of each mode and
// the texture formats and multisample types of each depth format. Built once
// by the enumerator and only read afterwards.
#pragma once

#include "ArrayBuffer.h"
#include "DXDirect3D.h"
#include "TextString.h"

// An owning list of records that copies deep: new records in the same order.
template <class T>
class CInfoList : public CPtrArrayBuffer<T> {
 public:
  CInfoList() : CPtrArrayBuffer<T>(TRUE) {}
  ~CInfoList() override {}

  CInfoList(const CInfoList&) = delete;
  CInfoList& operator=(const CInfoList&) = delete;

  void CopyFrom(const CInfoList& other) {
    this->RemoveAll();
    for (int i = 0; i < other.GetSize(); ++i) {
      T* pCopy = new T;
      pCopy->CopyFrom(*other.GetAt(i));
      this->Add(pCopy);
    }
  }
};

// One format value of a list.
class CFormatValue : public CObjectBase {
 public:
  CFormatValue() {}
  explicit CFormatValue(D3DFORMAT format) : m_Format(format) {}
  ~CFormatValue() override {}
  void CopyFrom(const CFormatValue& other) { m_Format = other.m_Format; }

  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
};

// One multisample type of a list; the second number is never set.
class CMultiSampleValue : public CObjectBase {
 public:
  CMultiSampleValue() {}
  explicit CMultiSampleValue(D3DMULTISAMPLE_TYPE type) : m_Type(type) {}
  ~CMultiSampleValue() override {}
  void CopyFrom(const CMultiSampleValue& other) {
    m_Type = other.m_Type;
    m_dwReserved = other.m_dwReserved;
  }

  D3DMULTISAMPLE_TYPE m_Type = D3DMULTISAMPLE_NONE;
  DWORD m_dwReserved = 0;
};

class CFormatList : public CInfoList<CFormatValue> {
 public:
  void AddFormat(D3DFORMAT format) { Add(new CFormatValue(format)); }
  BOOL Contains(D3DFORMAT format) const;
};

class CMultiSampleList : public CInfoList<CMultiSampleValue> {
 public:
  void AddType(D3DMULTISAMPLE_TYPE type) { Add(new CMultiSampleValue(type)); }
};

// One depth/stencil format usable with a display format; D3DFMT_UNKNOWN is
// the entry without a depth buffer.
class CDepthStencilInfo : public CObjectBase {
 public:
  CDepthStencilInfo() {}
  ~CDepthStencilInfo() override {}
  void CopyFrom(const CDepthStencilInfo& other);

  const CFormatList& GetTextureFormats(BOOL bWindowed) const {
    return bWindowed ? m_WindowedTextures : m_FullScreenTextures;
  }
  const CMultiSampleList& GetMultiSamples(BOOL bWindowed) const {
    return bWindowed ? m_WindowedMultiSamples : m_FullScreenMultiSamples;
  }

  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  CFormatList m_WindowedTextures;
  CFormatList m_FullScreenTextures;
  CMultiSampleList m_FullScreenMultiSamples;
  CMultiSampleList m_WindowedMultiSamples;
};

class CDepthStencilList : public CInfoList<CDepthStencilInfo> {
 public:
  // The entry of the format, or nullptr.
  const CDepthStencilInfo* Find(D3DFORMAT format) const;
};

// One display mode a device can use, with the vertex processing to create
// the device with and the depth formats of its display format.
class CModeInfo : public CObjectBase {
 public:
  CModeInfo() {}
  ~CModeInfo() override {}
  void CopyFrom(const CModeInfo& other);

  DWORD m_dwWidth = 0;
  DWORD m_dwHeight = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  DWORD m_dwBehavior = 0;
  CDepthStencilList m_DepthStencils;  // empty while the behaviour is unconfirmed
};

class CModeList : public CInfoList<CModeInfo> {};

// Holder of a device caps record, zeroed until a query fills it.
class CDXCaps : public CDXObject {
 public:
  CDXCaps();
  ~CDXCaps() override {}
  void CopyFrom(const CDXCaps& other) { m_Caps = other.m_Caps; }

  D3DCAPS8* GetRecord() { return &m_Caps; }
  const D3DCAPS8& GetCaps() const { return m_Caps; }

 protected:
  D3DCAPS8 m_Caps;
};

// Holder of an adapter identifier record, zeroed until a query fills it.
class CDXAdapterIdentifier : public CDXObject {
 public:
  CDXAdapterIdentifier();
  ~CDXAdapterIdentifier() override {}

  D3DADAPTER_IDENTIFIER8* GetRecord() { return &m_Identifier; }
  const char* GetDescription() const { return m_Identifier.Description; }

 protected:
  D3DADAPTER_IDENTIFIER8 m_Identifier;
};

// One device type of an adapter with the modes it can use, grouped by
// display format.
class CDeviceInfo : public CObjectBase {
 public:
  CDeviceInfo() {}
  ~CDeviceInfo() override {}
  void CopyFrom(const CDeviceInfo& other);

  // "HAL", "REF", "SW", or "UNKNOUN" for any other type.
  static const char* NameOf(D3DDEVTYPE type);
  void SetDeviceType(D3DDEVTYPE type);
  // Copies of the modes of the format, in mode-list order.
  void GetModesOfFormat(D3DFORMAT format, CModeList& out) const;

  D3DDEVTYPE m_DeviceType = D3DDEVTYPE(0);
  CTextString m_strName;
  CDXCaps m_Caps;
  CModeList m_Modes;  // never empty for a device that is kept
};

class CDeviceList : public CInfoList<CDeviceInfo> {};

// What every adapter record holds: its identifier and its desktop mode.
class CDXAdapter : public CDXObject {
 public:
  CDXAdapter() {}
  ~CDXAdapter() override {}

  CDXAdapterIdentifier m_Identifier;
  CDXDisplayMode m_DesktopMode;
};

class CAdapterInfo : public CDXAdapter {
 public:
  CAdapterInfo() {}
  ~CAdapterInfo() override {}

  UINT m_uOrdinal = 0;
  CDeviceList m_Devices;  // at most one per type, in the order HAL, REF, SW
};

class CAdapterList : public CInfoList<CAdapterInfo> {};
