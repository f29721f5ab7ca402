// The distinct export materials met while the export command builds its
// material table, in the order they were first met.
#pragma once

#include "ExportRecords.h"
#include "MeshRecords.h"
#include "QZList.h"

class CMaterialList : public CQZList<EXPORT_MATERIAL> {
 public:
  CMaterialList() {}
  ~CMaterialList() override;

  // The 0-based position of the first record equal to the model material
  // (colours and power exactly, names without regard to case, the texture
  // name only when the material has a texture), or -1.
  int FindMach(const ME_MATERIAL& material) const;
};
