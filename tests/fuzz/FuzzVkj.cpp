// The joint-file reader; an accepted array must be a tree that the loader can
// walk from the root through the child ids.
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "JointFile.h"
#include "ListWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMEVKJFile file;
  if (!file.OpenRead(fuzz::WriteInput(data, size))) return 0;
  CMEVKJJointArray joints;
  if (!file.ReadJoints(joints) || joints.GetRootJoint() == nullptr) return 0;
  std::vector<int> stack{0};
  int visits = 0;
  while (!stack.empty()) {
    const CMEVKJJoint* joint = joints.GetJoint(stack.back());
    stack.pop_back();
    if (joint == nullptr) continue;
    if (++visits > joints.GetSize()) std::abort();  // a cycle or a joint met twice
    ForEachElement(joint->m_lstChildIds, [&](DWORD child) { stack.push_back(static_cast<int>(child)); });
  }
  return 0;
}
