// The motion-file reader, then a write of what it read.
#include "FuzzInput.h"
#include "MotionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMEVKMContent content;
  {
    CMEVKMFile file;
    if (!file.OpenRead(fuzz::WriteInput(data, size))) return 0;
    file.Read(content);
  }
  CMEVKMFile out;
  if (out.Open(fuzz::InputPath().c_str(), "wt")) out.Write(content);
  return 0;
}
