/*
 * Turns format and multisample values into names and fills the dialog's lists from the
 * enumeration. The device type, depth, texture and multisample lists refill in three steps:
 * BeginRefill saves the selected data and empties the list, the items are added, and
 * RestoreSelection looks for the saved data among them. The display mode list compares its own
 * entries instead, because its item data is just an index. Selected entries are looked up by item
 * index, so those lists must hold their items in the order they were added.
 */
#include "DeviceSelectCombos.h"

#include <cstdio>

namespace {

const char kUnknownFormat[] = "D3DFMT_UNKNOWN";

struct NamedValue {
  DWORD dwValue;
  const char* pszName;
};

const NamedValue kColorFormats[] = {
    {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},     {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"}, {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},     {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"}, {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4"}, {D3DFMT_R3G3B2, "D3DFMT_R3G3B2"},     {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
};

const NamedValue kDepthFormats[] = {
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"}, {D3DFMT_D32, "D3DFMT_D32"},     {D3DFMT_D15S1, "D3DFMT_D15S1"},
    {D3DFMT_D24S8, "D3DFMT_D24S8"},               {D3DFMT_D24X8, "D3DFMT_D24X8"}, {D3DFMT_D24X4S4, "D3DFMT_D24X4S4"},
    {D3DFMT_D16, "D3DFMT_D16"},
};

// There is no entry for 1, so that value gets the unknown name.
const NamedValue kMultiSamples[] = {
    {0, "D3DMULTISAMPLE_NONE"},        {2, "D3DMULTISAMPLE_2_SAMPLES"},   {3, "D3DMULTISAMPLE_3_SAMPLES"},
    {4, "D3DMULTISAMPLE_4_SAMPLES"},   {5, "D3DMULTISAMPLE_5_SAMPLES"},   {6, "D3DMULTISAMPLE_6_SAMPLES"},
    {7, "D3DMULTISAMPLE_7_SAMPLES"},   {8, "D3DMULTISAMPLE_8_SAMPLES"},   {9, "D3DMULTISAMPLE_9_SAMPLES"},
    {10, "D3DMULTISAMPLE_10_SAMPLES"}, {11, "D3DMULTISAMPLE_11_SAMPLES"}, {12, "D3DMULTISAMPLE_12_SAMPLES"},
    {13, "D3DMULTISAMPLE_13_SAMPLES"}, {14, "D3DMULTISAMPLE_14_SAMPLES"}, {15, "D3DMULTISAMPLE_15_SAMPLES"},
    {16, "D3DMULTISAMPLE_16_SAMPLES"},
};

// Linear search in which the first match wins; a value missing from its table, such as a depth
// format looked up among the colour formats, gives kUnknownFormat.
template <size_t N>
const char* NameIn(const NamedValue (&table)[N], DWORD dwValue) {
  for (const NamedValue& entry : table)
    if (entry.dwValue == dwValue) return entry.pszName;
  return kUnknownFormat;
}

}  // namespace

const char* GetColorFormatName(DWORD dwFormat) { return NameIn(kColorFormats, dwFormat); }
const char* GetDepthFormatName(DWORD dwFormat) { return NameIn(kDepthFormats, dwFormat); }
const char* GetMultiSampleName(DWORD dwType) { return NameIn(kMultiSamples, dwType); }

// --- CCTSelectCmb ---

int CCTSelectCmb::AddItem(const char* pszText, DWORD_PTR dwData) {
  const int index = AddString(pszText);
  if (index >= 0) SetItemData(index, dwData);
  return index;
}

int CCTSelectCmb::SelectByData(DWORD_PTR dwData) {
  const int count = GetCount();
  if (count <= 0) return CB_ERR;
  // Index 0 stands unless a match is found, so a list with items ends with one selected.
  int index = 0;
  for (int i = 0; i < count; ++i)
    if (GetItemData(i) == dwData) {
      index = i;
      break;
    }
  SetCurSel(index);
  return index;
}

DWORD_PTR CCTSelectCmb::GetSelectedData() const {
  const int index = GetCurSel();
  // 0 can also be real data, as for the "Window" item; HasSelection tells the two cases apart.
  return index >= 0 ? GetItemData(index) : 0;
}

void CCTSelectCmb::BeginRefill() {
  // Both are read before ResetContent, which drops the selection and the items together with their
  // data.
  m_bHadSelection = HasSelection();
  m_dwKeptData = GetSelectedData();
  ResetContent();
}

void CCTSelectCmb::RestoreSelection() {
  // Without the flag, a list that was empty before would search for data 0 and could pick a later
  // item instead of the first.
  if (m_bHadSelection)
    SelectByData(m_dwKeptData);
  else if (GetCount() > 0)
    SetCurSel(0);
}

// --- the lists of the chain ---

void CCTAdapterCmb::Fill(const CAdapterList& adapters) {
  ResetContent();
  for (int i = 0; i < adapters.GetSize(); ++i) {
    const CAdapterInfo* pAdapter = adapters.GetAt(i);
    AddItem(pAdapter->m_Identifier.GetDescription(), pAdapter->m_uOrdinal);
  }
  if (GetCount() > 0) SetCurSel(0);
}

// Uses the item's index, not its ordinal, so adapters must be the list Fill was given.
const CAdapterInfo* CCTAdapterCmb::GetSelectedAdapter(const CAdapterList& adapters) const {
  const int index = GetCurSel();
  return index >= 0 && index < adapters.GetSize() ? adapters.GetAt(index) : nullptr;
}

void CCTDeviceTypeCmb::Refill(const CAdapterInfo* pAdapter) {
  BeginRefill();
  for (int i = 0; pAdapter && i < pAdapter->m_Devices.GetSize(); ++i) {
    const CDeviceInfo* pDevice = pAdapter->m_Devices.GetAt(i);
    // With the device type as data, the same type stays selected after a change of adapter even
    // when its index differs.
    AddItem(pDevice->m_strName, pDevice->m_DeviceType);
  }
  RestoreSelection();
}

const CDeviceInfo* CCTDeviceTypeCmb::GetSelectedDevice(const CAdapterInfo* pAdapter) const {
  const int index = GetCurSel();
  return pAdapter && index >= 0 && index < pAdapter->m_Devices.GetSize() ? pAdapter->m_Devices.GetAt(index)
                                                                         : nullptr;
}

void CCTScreenModeCmb::Fill() {
  ResetContent();
  AddItem("Window", 0);
  AddItem("FullScreen", 1);
  SetCurSel(0);
}

void CCTDisplayModeCmb::Refill(const CModeList* pModes) {
  const DISPLAY_MODE_ENTRY* pKept = GetSelectedEntry();
  // Copied by value because pKept points into m_Entries, which is resized and overwritten below;
  // afterwards pKept only tells whether there was a selection.
  const DISPLAY_MODE_ENTRY kept = pKept ? *pKept : DISPLAY_MODE_ENTRY{};
  ResetContent();
  const int count = pModes ? pModes->GetSize() : 0;
  m_Entries.SetSize(count);
  for (int i = 0; i < count; ++i) {
    const CModeInfo* pMode = pModes->GetAt(i);
    m_Entries[i] = DISPLAY_MODE_ENTRY{pMode->m_dwWidth, pMode->m_dwHeight, DWORD(pMode->m_Format),
                                      pMode->m_dwBehavior};
    char szText[96];
    // 640 by 480 shows as "0640 x 0480", followed by the format's name.
    std::snprintf(szText, sizeof(szText), "%04d x %04d %s", int(pMode->m_dwWidth), int(pMode->m_dwHeight),
                  GetColorFormatName(pMode->m_Format));
    AddItem(szText, DWORD_PTR(i));
  }
  if (count == 0) return;
  // The search runs over the new entries: a mode that was item 5 and is now item 2 is selected as
  // 2.
  const int index = pKept ? FindMode(kept.dwWidth, kept.dwHeight, kept.dwFormat) : -1;
  SetCurSel(index >= 0 ? index : 0);
}

void CCTDisplayModeCmb::SelectMode(DWORD dwWidth, DWORD dwHeight, DWORD dwFormat) {
  if (GetCount() <= 0) return;
  const int index = FindMode(dwWidth, dwHeight, dwFormat);
  SetCurSel(index >= 0 ? index : 0);
}

const DISPLAY_MODE_ENTRY* CCTDisplayModeCmb::GetSelectedEntry() const {
  const int index = GetCurSel();
  return index >= 0 && index < m_Entries.GetSize() ? &m_Entries[index] : nullptr;
}

// Behaviour flags are not compared; of entries equal in size and format the first wins.
int CCTDisplayModeCmb::FindMode(DWORD dwWidth, DWORD dwHeight, DWORD dwFormat) const {
  for (int i = 0; i < m_Entries.GetSize(); ++i) {
    const DISPLAY_MODE_ENTRY& e = m_Entries[i];
    if (e.dwWidth == dwWidth && e.dwHeight == dwHeight && e.dwFormat == dwFormat) return i;
  }
  return -1;
}

void CCTDepthStencilCmb::Refill(const CModeInfo* pMode) {
  BeginRefill();
  for (int i = 0; pMode && i < pMode->m_DepthStencils.GetSize(); ++i) {
    const D3DFORMAT format = pMode->m_DepthStencils.GetAt(i)->m_Format;
    AddItem(GetDepthFormatName(format), format);
  }
  RestoreSelection();
}

// Item i is depth entry i, so pMode must be the mode last passed to Refill; with another one the
// index could name an unrelated format.
const CDepthStencilInfo* CCTDepthStencilCmb::GetSelectedDepth(const CModeInfo* pMode) const {
  const int index = GetCurSel();
  return pMode && index >= 0 && index < pMode->m_DepthStencils.GetSize() ? pMode->m_DepthStencils.GetAt(index)
                                                                         : nullptr;
}

void CCTTextureFormatCmb::Refill(const CDepthStencilInfo* pDepth, BOOL bWindowed) {
  BeginRefill();
  if (pDepth) {
    // The formats offered depend on bWindowed, so a change of screen mode needs a refill as well.
    const CFormatList& formats = pDepth->GetTextureFormats(bWindowed);
    for (int i = 0; i < formats.GetSize(); ++i) {
      const D3DFORMAT format = formats.GetAt(i)->m_Format;
      AddItem(GetColorFormatName(format), format);
    }
  }
  RestoreSelection();
}

// The types come from the depth entry and bWindowed alone; the texture format chosen plays no
// part.
void CCTMultiSampleCmb::Refill(const CDepthStencilInfo* pDepth, BOOL bWindowed) {
  BeginRefill();
  if (pDepth) {
    const CMultiSampleList& types = pDepth->GetMultiSamples(bWindowed);
    for (int i = 0; i < types.GetSize(); ++i) {
      const D3DMULTISAMPLE_TYPE type = types.GetAt(i)->m_Type;
      AddItem(GetMultiSampleName(type), type);
    }
  }
  RestoreSelection();
}
