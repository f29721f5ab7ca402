// Host side of the curve plug-ins: libraries of the "Weight" folder that
// reshape the interpolation into a key frame. Each loaded library gets a group
// id (GID); a key frame names its curve by (GWID = a GID, WTYPE = a curve
// number of that library).
#pragma once

#include <cmath>

#include "ArrayBuffer.h"
#include "ObjectBase.h"
#include "ObjectPool.h"
#include "PluginInterfaces.h"
#include "PooledList.h"
#include "QZList.h"
#include "TextString.h"
#include "wintypes.h"

class CMEDumpContext;

// Most curves the host takes from one plug-in; a larger count is cut to it.
inline constexpr int kMaxCurvesPerPlugin = 64;

// The largest curve value a pose takes. A curve's value is the part of the
// way from one key to the next that is covered: a curve may overshoot the
// next key, but by no more than the whole way once more. Larger answers
// (1e30, FLT_MAX) would carry positions and scales out of every sane size,
// and through the joint tree out of the float range: they mean "unknown",
// as -1 does.
inline constexpr float kMaxCurveValue = 2.0f;

// Whether a curve's answer is one a pose takes: -1 is the plug-in's "unknown
// curve", and NaN, an infinity or an answer beyond kMaxCurveValue is no
// answer either.
inline bool IsCurveAnswer(float r) { return r != -1.0f && std::isfinite(r) && r <= kMaxCurveValue; }

// The share of the way a pose covers at u for a curve's answer r: u itself
// when the answer is none, never below 0.
inline float CurveShare(float r, float u) {
  const float t = IsCurveAnswer(r) ? r : u;
  return t < 0.0f ? 0.0f : t;
}

// Load state of one plug-in.
struct ME_DLLWEIGHT {
  int SET;                // 1 while the library is loaded
  HMODULE LDL;            // the library
  LPDLL_WEIGHTINFO INF;   // its Dll_WeightInfo, NULL when missing
  LPDLL_CALCWEIGHT CWI;   // its Dll_CalcWeight, NULL when missing
};

class CMEDLLWeight : public CObjectBase {
 public:
  CMEDLLWeight();
  ~CMEDLLWeight() override;

  // Unloads what this object held, then loads the library and looks up its
  // entry points. A library that does not report interface number 100 is
  // unloaded again and refused. 1 on success, 0 on failure.
  int LoadWeightDll(const char* pszPath);
  void UnloadWeightDll();
  // Dll_WeightInfo's result, 0 without calling when it is missing.
  int GetWeightInfo(WEIGHT_DLL_INFO* pInfo) const;
  // Number of curves, 0 to kMaxCurvesPerPlugin.
  int GetWeightTypeNum() const;
  // Dll_CalcWeight's value, -1 without calling when it is missing.
  float CalcWeight(int iType, float t) const;
  // Loads the other's library again (result not checked) and takes its GID.
  void CopyFrom(const CMEDLLWeight& other);
  void GetFileName(CTextString& rOut) const { rOut = m_txFileName; }
  const CTextString& GetFileName() const { return m_txFileName; }
  // The name a key frame stores for this plug-in: the full path when it has
  // at most iMaxLength characters, else the file name alone (which loading
  // matches by name among the plug-ins of the Weight folder).
  void GetKeyFileName(CTextString& rOut, int iMaxLength) const;
  int GetGID() const { return m_iGID; }
  void SetGID(int iGID) { m_iGID = iGID; }
  BOOL IsLoaded() const { return m_dllWeight.SET == 1; }
  const ME_DLLWEIGHT& GetState() const { return m_dllWeight; }
  void Dump(CMEDumpContext& dc) const;

 private:
  ME_DLLWEIGHT m_dllWeight;
  CTextString m_txFileName;
  int m_iGID;
};

// Pool of plug-in objects; its reset step unloads the library.
class CMEDLLWeightPool : public CObjectPool<CMEDLLWeight> {
 public:
  static CMEDLLWeightPool& GetPool();

 protected:
  void ResetObject(CMEDLLWeight* pPlugin) override { pPlugin->UnloadWeightDll(); }
};

void ReserveWeightDllPool(int n);

// Non-owning array of the plug-ins, in GID order.
class CMEDLLWeightArray : public CPtrArrayBuffer<CMEDLLWeight> {
 public:
  CMEDLLWeightArray() : CPtrArrayBuffer<CMEDLLWeight>(FALSE) {}
  ~CMEDLLWeightArray() override {}

  // The element at index GID when its GID matches, else the first with it.
  CMEDLLWeight* GetWeightDll(int iGID) const;
  // The first element whose file name equals the path byte for byte.
  CMEDLLWeight* FindByFileName(const char* pszPath) const;
  // The plug-in a key frame's stored file name refers to: the one loaded from
  // exactly that path, else the first whose file title (name without its
  // extension) equals the stored one's, ignoring ASCII case, so that a
  // document written elsewhere ("...\Weight\Exw_Ovandir.DLL") finds the
  // plug-in of this program's Weight folder. NULL for an empty name.
  CMEDLLWeight* FindForKeyFile(const char* pszStored) const;
  // Sum of the curve counts.
  int GetWeightTypeTotal() const;
};

// The plug-ins of one joint container, in ascending GID order; it owns them
// through the pool and unloads each one it lets go.
class CMEDLLWeightList : public CMEPooledPtrList<CMEDLLWeight, CMEDLLWeightPool> {
 public:
  ~CMEDLLWeightList() override {}

  // Loads the library and adds it with the smallest unused GID; 1, or 0 when
  // it could not be loaded.
  int AddWeightDll(const char* pszPath);
  void GetArray(CMEDLLWeightArray& array) const;
  // New plug-in objects that load the other list's libraries again and keep
  // their GIDs; each library then counts one more reference, so dropping the
  // copy leaves the other list's libraries loaded.
  void Copy(const CMEDLLWeightList& other);
  void Dump(CMEDumpContext& dc) const;
};
