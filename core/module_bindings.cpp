// The entry points of every module built into the engine, bound into the core's table.
// A module that is not built leaves its entry empty and the core skips it.
#include "core/modules.h"

namespace zarvo::core {

void BindBuiltInModules(ModuleTable& table) {
  table = ModuleTable{};
}

}  // namespace zarvo::core
