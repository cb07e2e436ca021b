// The entry points of every module built into the engine, bound into the core's table.
// A module that is not built leaves its entry empty and the core skips it.
#include "core/modules.h"
#include "input/input_internal.h"
#include "text/text.h"
#include "text/text_internal.h"
#include "vectors/vectors_internal.h"

namespace zarvo::core {

void BindBuiltInModules(ModuleTable& table) {
  table = ModuleTable{};
  table[Module::Input] = {
      .name = "input",
      .construct = [](void* instance, void*, void*, void*) { input::Constructor(instance); },
      .destruct = input::Destructor,
      .setErrorHandler = input::SetErrorHandler,
      .passCoreData = input::PassCoreData,
      .refresh = input::RefreshD3D,
  };
  table[Module::Text] = {
      .name = "text",
      .construct = [](void*, void*, void*, void*) { text::Constructor(); },
      .destruct = text::Destructor,
      .setErrorHandler = text::SetErrorHandler,
      .passCoreData = text::PassCoreData,
      .refresh = text::RefreshD3D,
  };
  table.text.setTextFontWithCharacterSet = SetTextFontWithCharacterSet;
  table.text.textHeight = TextHeight;
  table[Module::Vectors] = {
      .name = "vectors",
      .construct = [](void*, void*, void*, void*) { vectors::Constructor(); },
      .destruct = vectors::Destructor,
      .setErrorHandler = vectors::SetErrorHandler,
      .passCoreData = vectors::PassCoreData,
      .refresh = vectors::RefreshD3D,
  };
}

}  // namespace zarvo::core
