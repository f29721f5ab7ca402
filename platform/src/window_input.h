// Virtual-key codes and Qt keys.
#pragma once

namespace vesk::win {

int VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(int vk);

}  // namespace vesk::win
