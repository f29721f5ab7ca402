// The seven drop-down lists of the selection dialog, one per level of the
// enumeration tree. Each fills itself from the entry chosen one level up and,
// when refilled, keeps the value it showed if the new list offers it.
#pragma once

#include "DeviceInfo.h"
#include "afxcmn.h"

// Names shown for format and multisample values; "D3DFMT_UNKNOWN" for any
// value without a name.
const char* GetColorFormatName(DWORD dwFormat);
const char* GetDepthFormatName(DWORD dwFormat);
const char* GetMultiSampleName(DWORD dwType);

// A drop-down list whose item data names its entries.
class CCTSelectCmb : public CComboBox {
 public:
  CCTSelectCmb() {}
  ~CCTSelectCmb() override {}

  int AddItem(const char* pszText, DWORD_PTR dwData);
  // Selects the item whose data is the value, the first item when none has
  // it. Returns the index selected (CB_ERR for an empty list).
  int SelectByData(DWORD_PTR dwData);
  // The selected item's data; 0 when nothing is selected (an empty list).
  DWORD_PTR GetSelectedData() const;
  BOOL HasSelection() const { return GetCurSel() >= 0; }

 protected:
  // Empties the list, remembering the selected data for RestoreSelection.
  void BeginRefill();
  // Selects the remembered value when the new list offers it, else the first.
  void RestoreSelection();

  BOOL m_bHadSelection = FALSE;
  DWORD_PTR m_dwKeptData = 0;
};

class CCTAdapterCmb : public CCTSelectCmb {
 public:
  // Filled once: each adapter's description, its ordinal as data.
  void Fill(const CAdapterList& adapters);
  const CAdapterInfo* GetSelectedAdapter(const CAdapterList& adapters) const;
};

class CCTDeviceTypeCmb : public CCTSelectCmb {
 public:
  void Refill(const CAdapterInfo* pAdapter);
  const CDeviceInfo* GetSelectedDevice(const CAdapterInfo* pAdapter) const;
};

class CCTScreenModeCmb : public CCTSelectCmb {
 public:
  // "Window" (data 0) and "FullScreen" (data 1); "Window" selected.
  void Fill();
  BOOL IsWindowed() const { return GetSelectedData() == 0; }
};

// One display mode as the list keeps it beside its items.
struct DISPLAY_MODE_ENTRY {
  DWORD dwWidth;
  DWORD dwHeight;
  DWORD dwFormat;
  DWORD dwBehavior;
};
static_assert(sizeof(DISPLAY_MODE_ENTRY) == 16, "display mode entry");

class CCTDisplayModeCmb : public CCTSelectCmb {
 public:
  // Item i shows mode i of the list; a mode of the same size and format as
  // the one selected before stays selected.
  void Refill(const CModeList* pModes);
  // Selects the mode of that size and format, the first when none matches.
  void SelectMode(DWORD dwWidth, DWORD dwHeight, DWORD dwFormat);
  // The selected mode's entry; nullptr for an empty list.
  const DISPLAY_MODE_ENTRY* GetSelectedEntry() const;

 protected:
  int FindMode(DWORD dwWidth, DWORD dwHeight, DWORD dwFormat) const;

  CArrayBuffer<DISPLAY_MODE_ENTRY> m_Entries;
};

class CCTDepthStencilCmb : public CCTSelectCmb {
 public:
  void Refill(const CModeInfo* pMode);
  const CDepthStencilInfo* GetSelectedDepth(const CModeInfo* pMode) const;
};

class CCTTextureFormatCmb : public CCTSelectCmb {
 public:
  void Refill(const CDepthStencilInfo* pDepth, BOOL bWindowed);
};

class CCTMultiSampleCmb : public CCTSelectCmb {
 public:
  void Refill(const CDepthStencilInfo* pDepth, BOOL bWindowed);
};
