// An integer kept between a minimum and a maximum that reports how far a
// change overshot: indentation of dumps, the document's counters, the vertex
// servers.
#pragma once

#include <cstdint>

#include "ObjectBase.h"

class CBoundedCounter : public CObjectBase {
 public:
  CBoundedCounter() {}
  CBoundedCounter(int32_t maximum, int32_t minimum, int32_t value) { Init(maximum, minimum, value); }
  ~CBoundedCounter() override {}

  // Sets the bounds and the value and keeps them for Reset; clears the flag.
  void Init(int32_t maximum, int32_t minimum, int32_t value);

  // value + 1 / value - 1: 1, or 0 when it had to be held at the bound.
  virtual int Inc();
  virtual int Dec();
  // value = maximum; a non-zero mark also sets the overflow flag. Returns mark.
  virtual int SetToMax(int mark);
  // Add(n), or Sub(-n) for a negative n.
  virtual int Step(int32_t n);
  // The following return the amount cut off by the bounds, 0 when none.
  // Set clears the overflow flag first; Add and Sub keep it.
  virtual int Set(int32_t value);
  virtual int Add(int32_t n);
  virtual int Sub(int32_t n);
  // Bounds and value back to their initial values; flag cleared.
  virtual void Reset();

  int32_t GetValue() const { return m_iValue; }
  int32_t GetMax() const { return m_iMax; }
  int32_t GetMin() const { return m_iMin; }
  // Set when an operation had to clamp.
  int GetOverflow() const { return m_bOverflow; }

 private:
  // Stores value held within the bounds; the result is the amount cut off.
  int Clamp(int64_t value);

  int32_t m_iMax = 0;
  int32_t m_iMin = 0;
  int32_t m_iValue = 0;
  int32_t m_iInitMax = 0;
  int32_t m_iInitMin = 0;
  int32_t m_iInitValue = 0;
  int m_bOverflow = 0;
};
