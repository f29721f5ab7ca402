#include "BoundedCounter.h"

#include <limits>

void CBoundedCounter::Init(int32_t maximum, int32_t minimum, int32_t value) {
  m_iMax = m_iInitMax = maximum;
  m_iMin = m_iInitMin = minimum;
  m_iValue = m_iInitValue = value;
  m_bOverflow = 0;
}

int CBoundedCounter::Inc() {
  if (static_cast<int64_t>(m_iValue) + 1 > m_iMax) {
    m_iValue = m_iMax;
    m_bOverflow = 1;
    return 0;
  }
  ++m_iValue;
  return 1;
}

int CBoundedCounter::Dec() {
  if (static_cast<int64_t>(m_iValue) - 1 < m_iMin) {
    m_iValue = m_iMin;
    m_bOverflow = 1;
    return 0;
  }
  --m_iValue;
  return 1;
}

int CBoundedCounter::SetToMax(int mark) {
  m_iValue = m_iMax;
  if (mark != 0) m_bOverflow = 1;
  return mark;
}

int CBoundedCounter::Step(int32_t n) {
  // -n does not exist for the smallest integer; Add(n) is the same step.
  if (n < 0 && n != std::numeric_limits<int32_t>::min()) return Sub(-n);
  return Add(n);
}

int CBoundedCounter::Set(int32_t value) {
  m_bOverflow = 0;
  return Clamp(value);
}

int CBoundedCounter::Add(int32_t n) { return Clamp(static_cast<int64_t>(m_iValue) + n); }

int CBoundedCounter::Sub(int32_t n) { return Clamp(static_cast<int64_t>(m_iValue) - n); }

void CBoundedCounter::Reset() { Init(m_iInitMax, m_iInitMin, m_iInitValue); }

int CBoundedCounter::Clamp(int64_t value) {
  // Wide arithmetic: a change near the integer limits neither wraps nor
  // reports a cut that does not fit the result.
  int64_t cut = 0;
  if (value > m_iMax) {
    cut = value - m_iMax;
    value = m_iMax;
    m_bOverflow = 1;
  } else if (value < m_iMin) {
    cut = m_iMin - value;
    value = m_iMin;
    m_bOverflow = 1;
  }
  m_iValue = static_cast<int32_t>(value);
  return cut > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(cut);
}
