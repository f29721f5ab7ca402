// The walk over everything a Direct3D object offers, into an adapter list.
// The enumerator borrows the caller's interface: it neither adds a reference
// nor releases it, and lives only while a handle is being created.
#pragma once

#include <vector>

#include "DeviceInfo.h"

class CDeviceEnumerator : public CDXDirect3D {
 public:
  CDeviceEnumerator() {}
  ~CDeviceEnumerator() override {}

  // 1 when the device can run with the behaviour flags: never for a pure
  // device, else when the texture stages offer the blend the caller renders
  // with (signed add, or at least selecting the second argument).
  virtual int ConfirmDevice(const D3DCAPS8& caps, DWORD dwBehavior, D3DFORMAT format);

  // Fills the list with every adapter of the attached interface, in ordinal
  // order. dwVertexShaderVersion 0 asks for no vertex shader.
  void EnumerateAdapters(CAdapterList& adapters, DWORD dwVertexShaderVersion);

 protected:
  struct ModeEntry {
    DWORD dwWidth, dwHeight;
    D3DFORMAT format;
  };
  struct AdapterModes {
    std::vector<ModeEntry> modes;     // distinct (width, height, format), in adapter order
    std::vector<D3DFORMAT> formats;   // the desktop's first, then by first appearance
  };

  // 0 when the desktop mode cannot be read: the adapter then gets no device.
  int ReadModeTable(UINT uAdapter, AdapterModes& table);
  // The device record of the type, or nullptr when it has no usable mode.
  CDeviceInfo* BuildDevice(UINT uAdapter, D3DDEVTYPE type, const AdapterModes& table, DWORD dwVertexShaderVersion);
  // 0 when the format is skipped for the device; else the flags to create
  // it with and whether ConfirmDevice accepted them.
  int ChooseBehavior(const D3DCAPS8& caps, D3DDEVTYPE type, D3DFORMAT format, DWORD dwVertexShaderVersion,
                     DWORD& dwBehavior, BOOL& bConfirmed);
  void BuildDepthStencilList(UINT uAdapter, D3DDEVTYPE type, D3DFORMAT format, CDepthStencilList& out);
  void BuildMultiSampleList(UINT uAdapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT depth, BOOL bWindowed,
                            CMultiSampleList& out);
  void BuildTextureList(UINT uAdapter, D3DDEVTYPE type, D3DFORMAT format, D3DFORMAT depth, CFormatList& out);
};
