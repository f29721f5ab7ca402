#pragma once

// Root of nearly every class of the system: any object can be deleted through
// a pointer to it.
class CObjectBase {
 public:
  CObjectBase() {}
  virtual ~CObjectBase() {}
};
