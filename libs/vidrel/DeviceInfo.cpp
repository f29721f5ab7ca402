/*
 * Copies, searches and filters the records of the enumeration tree. Each CopyFrom takes over the
 * plain fields and passes the lists on to their own CopyFrom, so a copied device shares no record
 * with its source.
 */
#include "DeviceInfo.h"

#include <cstring>

BOOL CFormatList::Contains(D3DFORMAT format) const {
  for (int i = 0; i < GetSize(); ++i)
    if (GetAt(i)->m_Format == format) return TRUE;
  return FALSE;
}

void CDepthStencilInfo::CopyFrom(const CDepthStencilInfo& other) {
  m_Format = other.m_Format;
  m_WindowedTextures.CopyFrom(other.m_WindowedTextures);
  m_FullScreenTextures.CopyFrom(other.m_FullScreenTextures);
  m_FullScreenMultiSamples.CopyFrom(other.m_FullScreenMultiSamples);
  m_WindowedMultiSamples.CopyFrom(other.m_WindowedMultiSamples);
}

// The result points into the list, which still owns the entry, so it must not be used after the
// list is changed or destroyed.
const CDepthStencilInfo* CDepthStencilList::Find(D3DFORMAT format) const {
  for (int i = 0; i < GetSize(); ++i)
    if (GetAt(i)->m_Format == format) return GetAt(i);
  return nullptr;
}

void CModeInfo::CopyFrom(const CModeInfo& other) {
  m_dwWidth = other.m_dwWidth;
  m_dwHeight = other.m_dwHeight;
  m_Format = other.m_Format;
  m_dwBehavior = other.m_dwBehavior;
  m_DepthStencils.CopyFrom(other.m_DepthStencils);
}

// Zeroed so that caps whose query failed read as a device without abilities.
CDXCaps::CDXCaps() { std::memset(&m_Caps, 0, sizeof(m_Caps)); }

CDXAdapterIdentifier::CDXAdapterIdentifier() { std::memset(&m_Identifier, 0, sizeof(m_Identifier)); }

void CDeviceInfo::CopyFrom(const CDeviceInfo& other) {
  m_DeviceType = other.m_DeviceType;
  m_strName = other.m_strName;
  m_Caps.CopyFrom(other.m_Caps);
  m_Modes.CopyFrom(other.m_Modes);
}

const char* CDeviceInfo::NameOf(D3DDEVTYPE type) {
  switch (type) {
    case D3DDEVTYPE_HAL: return "HAL";
    case D3DDEVTYPE_REF: return "REF";
    case D3DDEVTYPE_SW: return "SW";
    default: return "UNKNOUN";
  }
}

// Sets type and name together, so the two cannot drift apart.
void CDeviceInfo::SetDeviceType(D3DDEVTYPE type) {
  m_DeviceType = type;
  m_strName = NameOf(type);
}

void CDeviceInfo::GetModesOfFormat(D3DFORMAT format, CModeList& out) const {
  // Emptied first, so out must not be this device's own mode list. The copies added below belong
  // to out.
  out.RemoveAll();
  for (int i = 0; i < m_Modes.GetSize(); ++i) {
    const CModeInfo* pMode = m_Modes.GetAt(i);
    if (pMode->m_Format != format) continue;
    CModeInfo* pCopy = new CModeInfo;
    pCopy->CopyFrom(*pMode);
    out.Add(pCopy);
  }
}
