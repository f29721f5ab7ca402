// Writes the C++ source of a module's resource table: the data as byte
// arrays and a static object that registers the table while the module is
// loaded.
#pragma once

#include <ostream>
#include <vector>

#include "Compiler.h"

namespace rescomp {

void WriteTableSource(std::ostream& out, const std::vector<Resource>& resources);

}  // namespace rescomp
