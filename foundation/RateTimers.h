// Pacing helpers driven by a millisecond clock: a rate limiter and a
// frame-rate counter.
#pragma once

#include "ObjectBase.h"
#include "wintypes.h"

class CRateLimiter : public CObjectBase {
 public:
  // A rate below 1 counts as 1 rather than dividing by zero.
  explicit CRateLimiter(int ratePerSecond)
      : m_dwInterval(1000 / static_cast<DWORD>(ratePerSecond < 1 ? 1 : ratePerSecond)) {}
  // 1 (and the time is kept) when a whole interval has passed since the last
  // 1; the difference is taken modulo 2^32.
  int Check(DWORD now) {
    if (now - m_dwLast < m_dwInterval) return 0;
    m_dwLast = now;
    return 1;
  }
  void Reset() { m_dwLast = 0; }
  DWORD GetInterval() const { return m_dwInterval; }

 private:
  DWORD m_dwLast = 0;
  DWORD m_dwInterval;
};

class CFrameRateCounter : public CObjectBase {
 public:
  CFrameRateCounter() { Reset(); }
  void Reset() {
    m_dwLast = 0;
    m_iCount = 0;
    m_fRate = 0.0f;
  }
  // Counts the call; every 500 ms or more computes the calls per second.
  int Update(DWORD now) {
    ++m_iCount;
    DWORD elapsed = now - m_dwLast;
    if (elapsed < 500) return 0;
    m_fRate = static_cast<float>(m_iCount / (elapsed * 0.001));
    m_iCount = 0;
    m_dwLast = now;
    return 1;
  }
  float GetRate() const { return m_fRate; }
  int GetCount() const { return m_iCount; }

 private:
  DWORD m_dwLast;
  int m_iCount;
  float m_fRate;
};
