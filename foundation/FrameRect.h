// Layout tables of the "FRD" resources: rectangles that panels scale from
// their design size to their real size to place their child controls.
#pragma once

#include <cstddef>

#include "ArrayBuffer.h"
#include "IntGeometry.h"
#include "wintypes.h"

struct FRAME_RECT {
  LONG x;
  LONG y;
  LONG cx;
  LONG cy;
  LONG lReserved[6];
};
static_assert(sizeof(FRAME_RECT) == 40, "stored layout record size");

class CFrameRectTable : public CArrayBuffer<FRAME_RECT> {
 public:
  CFrameRectTable();
  ~CFrameRectTable() override;

  // Releases every record, then holds n records all 0.
  void SetSize(int n) override;
  // Reads "FRD" data of `size` bytes; 0 (table unchanged) when the counts
  // do not fit in the data.
  int LoadRecord(const void* data, size_t size);
  int LoadFRDResource(int id, HMODULE module);
  // An all-zero record for an index outside the table.
  void GetRect(FRAME_RECT& out, int index) const;
  // The design width and height of the layout.
  CIntPoint GetSize() const;
  const BYTE* GetTrailer() const { return m_Trailer; }

 private:
  BYTE m_Trailer[100];
};
