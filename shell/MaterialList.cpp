/*
 * Finds the list position of an export record equal to a model material by walking the list from
 * its head and comparing field by field, numbers before names.
 */
#include "MaterialList.h"

#include <cstring>

#include "Cp932Text.h"
#include "ListWalk.h"
#include "RunState.h"

namespace {

// Exact comparison without tolerance: 0.0 equals -0.0, but a NaN equals nothing, so a material
// holding one is never found.
bool SameFloats(const float* a, const float* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Equal in length and equal without regard to the case of single-byte
// letters.
bool SameName(const char* a, const char* b) {
  return std::strlen(a) == std::strlen(b) && vesk_cp932::EqualNoCase(a, b);
}

bool Matches(const EXPORT_MATERIAL& record, const ME_MATERIAL& material) {
  if (!SameFloats(record.m_fDiffuse, material.DEF, 4) || !SameFloats(record.m_fEmissive, material.EMI, 4) ||
      !SameFloats(record.m_fAmbient, material.AMB, 4) || !SameFloats(record.m_fSpecular, material.SPE, 4) ||
      record.m_fPower != material.POW)
    return false;
  if (!SameName(record.m_szName, material.MNM)) return false;
  // The material's flag is folded to 0 or 1 first: a material flag of 2 matches a record flag of
  // 1.
  if (record.m_byTexture != (material.m_byTexture != 0 ? 1 : 0)) return false;
  return record.m_byTexture != 1 || SameName(record.m_szTexture, material.TNM);
}

}  // namespace

CMaterialList::~CMaterialList() { AddRunState("CMaterialList::~CMaterialList"); }

int CMaterialList::FindMach(const ME_MATERIAL& material) const {
  int index = 0;
  for (auto pos = GetHeadPosition(); pos != nullptr; pos = NextPosition(*this, pos), ++index)
    if (Matches(GetAt(pos), material)) return index;
  return -1;
}
