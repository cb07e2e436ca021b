/*
 * Holds the core's one module table and brings modules up and down in a fixed order. The
 * construction groups set each module's flag in the shared CoreData record and call its
 * constructor with the handles it takes. They then hand it the error slot and the record, logging
 * each module so that DestructModules can undo them latest first. Extension libraries, whose entry
 * points BindExtensionLibraries finds by exported name, are wired after the built-in modules.
 * RefreshModules sends a device release or re-create to the display first, then to the other
 * modules, then to flagged libraries.
 */
#include "core/modules.h"

#include <vector>

#include "core/core.h"
#include "core/core_internal.h"
#include "platform/os/library.h"

namespace zarvo::core {
namespace {

// Maps a module to its index in moduleConstructed; Count, which is not a module, gives -1.
constexpr int FlagOf(Module m) {
  switch (m) {
    case Module::Display: return kFlagDisplay;
    case Module::Draw2D: return kFlag2D;
    case Module::Text: return kFlagText;
    case Module::Image: return kFlagImage;
    case Module::Sprites: return kFlagSprites;
    case Module::Input: return kFlagInput;
    case Module::DllCalls: return kFlagDllCalls;
    case Module::Sound: return kFlagSound;
    case Module::Music: return kFlagMusic;
    case Module::Files: return kFlagFiles;
    case Module::Ftp: return kFlagFtp;
    case Module::Memblocks: return kFlagMemblocks;
    case Module::Video: return kFlagVideo;
    case Module::Bitmaps: return kFlagBitmaps;
    case Module::Multiplayer: return kFlagMultiplayer;
    case Module::Cameras: return kFlagCameras;
    case Module::Lights: return kFlagLights;
    case Module::Terrain: return kFlagTerrain;
    case Module::Objects3D: return kFlagObjects3D;
    case Module::World: return kFlagWorld;
    case Module::Vectors: return kFlagVectors;
    case Module::Particles: return kFlagParticles;
    case Module::Count: break;
  }
  return -1;
}

// Modules and extension libraries in the order they were constructed, for DestructModules.
struct Constructed {
  bool extension;
  int index;
};
std::vector<Constructed>& ConstructionLog() {
  static std::vector<Constructed> log;
  return log;
}

// The usual wiring of one module: flag, Constructor, SetErrorHandler, PassCoreData.
void Wire(Module m, void* a = nullptr, void* b = nullptr, void* c = nullptr, void* d = nullptr) {
  CoreData& core = *GetCoreData();
  const ModuleEntries& e = Modules()[m];
  // The flag is set before the constructor runs. The module is flagged and logged even when its
  // slot is empty, so a module that is not built still counts as constructed; destruction finds no
  // destructor for it and skips it.
  core.moduleConstructed[FlagOf(m)] = 1;
  if (e.construct) e.construct(a, b, c, d);
  if (e.setErrorHandler) e.setErrorHandler(ErrorPointer());
  if (e.passCoreData) e.passCoreData(&core);
  ConstructionLog().push_back({false, static_cast<int>(m)});
}

// Extension library i (0-based) is wired only when its handle is set and its flag still clear.
bool ExtensionPending(int i) {
  const CoreData& core = *GetCoreData();
  return core.extensionLibraries[i] != nullptr && core.moduleConstructed[kFlagExtension1 + i] == 0;
}

void WireExtension(int i) {
  CoreData& core = *GetCoreData();
  const ExtensionEntries& e = Modules().extensions[i];
  core.moduleConstructed[kFlagExtension1 + i] = 1;
  // Only slots 0 and 4 get a constructor call here: slot 0 with libraryA, libraryD and libraryF,
  // and slot 4 with libraryA. Every slot then gets the error slot and the record.
  if (i == 0 && e.construct3) e.construct3(core.libraryA, core.libraryD, core.libraryF);
  if (i == 4 && e.constructCsg) e.constructCsg(core.libraryA);
  if (e.setErrorHandler) e.setErrorHandler(ErrorPointer());
  if (e.passCoreData) e.passCoreData(&core);
  ConstructionLog().push_back({true, i});
}

// An entry point's exported name as the engine's first platform decorated it, and the plain
// C name a library exports on Linux, where "@@" in a symbol name marks a symbol version and
// the decorated names cannot be exported.
struct ExportName {
  const char* decorated;
  const char* plain;
};

constexpr ExportName kConstruct1{"?Constructor@@YAXPAUHINSTANCE__@@@Z", "zarvo_module_constructor1"};
constexpr ExportName kConstruct3{"?Constructor@@YAXPAUHINSTANCE__@@00@Z", "zarvo_module_constructor3"};
constexpr ExportName kConstruct4{"?Constructor@@YAXPAUHINSTANCE__@@000@Z", "zarvo_module_constructor4"};
constexpr ExportName kDestruct{"?Destructor@@YAXXZ", "zarvo_module_destructor"};
constexpr ExportName kSetErrorHandler{"?SetErrorHandler@@YAXPAX@Z", "zarvo_module_set_error_handler"};
constexpr ExportName kPassCoreData{"?PassCoreData@@YAXPAX@Z", "zarvo_module_pass_core_data"};
constexpr ExportName kUpdate{"?Update@@YAXXZ", "zarvo_module_update"};
constexpr ExportName kConstructCsg{"?ConstructorCSG@@YAXPAUHINSTANCE__@@@Z", "zarvo_module_constructor_csg"};
constexpr ExportName kDestructCsg{"?DestructorCSG@@YAXXZ", "zarvo_module_destructor_csg"};
constexpr ExportName kRefreshD3D{"?RefreshD3D@@YAXH@Z", "zarvo_module_refresh_d3d"};

// Only functions the library defines itself count, never those of the libraries it uses.
template <class Fn>
Fn Lookup(LibraryHandle library, ExportName name) {
  // Tries the decorated name first and falls back to the plain one; when neither is exported the
  // result is null.
  void* entry = platform::os::FindOwnFunction(library, name.decorated);
  if (entry == nullptr) entry = platform::os::FindOwnFunction(library, name.plain);
  return reinterpret_cast<Fn>(entry);
}

}  // namespace

ModuleTable& Modules() {
  static ModuleTable table;
  return table;
}

void BindExtensionLibraries(ModuleTable& table, const CoreData& core) {
  // Each slot is reset first, so a slot whose handle is now null loses any earlier entry points,
  // and an unexported name leaves its entry null. Slot 0 gets the three-handle constructor and
  // update, slots 1 and 2 the four-handle one, and slot 3 the one-handle one. Slot 4 gets the CSG
  // pair in place of the plain destructor.
  for (int i = 0; i < 5; ++i) {
    ExtensionEntries& e = table.extensions[i];
    e = {};
    LibraryHandle lib = core.extensionLibraries[i];
    if (lib == nullptr) continue;
    if (i == 0) e.construct3 = Lookup<decltype(e.construct3)>(lib, kConstruct3);
    if (i == 1 || i == 2) e.construct4 = Lookup<decltype(e.construct4)>(lib, kConstruct4);
    if (i == 3) e.construct1 = Lookup<decltype(e.construct1)>(lib, kConstruct1);
    if (i == 4) {
      e.constructCsg = Lookup<decltype(e.constructCsg)>(lib, kConstructCsg);
      e.destructCsg = Lookup<decltype(e.destructCsg)>(lib, kDestructCsg);
    } else {
      e.destruct = Lookup<decltype(e.destruct)>(lib, kDestruct);
    }
    e.setErrorHandler = Lookup<decltype(e.setErrorHandler)>(lib, kSetErrorHandler);
    e.passCoreData = Lookup<decltype(e.passCoreData)>(lib, kPassCoreData);
    if (i == 0) e.update = Lookup<decltype(e.update)>(lib, kUpdate);
  }
}

void ConstructEarlyGroup() {
  CoreData& core = *GetCoreData();
  // The display module's second hand-over takes the services and makes the screen current.
  core.moduleConstructed[kFlagDisplay] = 1;
  // Display does not go through Wire: it gets no error slot or record here, only the hand-over
  // with mode 1. It is logged first, so it is destroyed last.
  if (auto handOver = Modules()[Module::Display].handOver) handOver(&core, 1);
  ConstructionLog().push_back({false, static_cast<int>(Module::Display)});

  Wire(Module::Draw2D, core.libraryA);
  // Text is wired only while its flag is still clear; when the flag is set, text is neither
  // constructed nor logged again.
  if (core.moduleConstructed[kFlagText] == 0) Wire(Module::Text, core.libraryA);

  // The image module receives libraryC between construction and wiring, then hooks sprites.
  const ModuleEntries& image = Modules()[Module::Image];
  core.moduleConstructed[kFlagImage] = 1;
  if (image.construct) image.construct(core.libraryA, nullptr, nullptr, nullptr);
  // libraryC reaches image only through receiveLibrary, after construction and before the error
  // slot.
  if (image.receiveLibrary) image.receiveLibrary(core.libraryC);
  if (image.setErrorHandler) image.setErrorHandler(ErrorPointer());
  if (image.passCoreData) image.passCoreData(&core);
  if (image.afterWiring) image.afterWiring();
  ConstructionLog().push_back({false, static_cast<int>(Module::Image)});

  // Sprites take the record before the error slot.
  const ModuleEntries& sprites = Modules()[Module::Sprites];
  core.moduleConstructed[kFlagSprites] = 1;
  if (sprites.construct) sprites.construct(core.libraryA, core.libraryD, nullptr, nullptr);
  if (sprites.passCoreData) sprites.passCoreData(&core);
  if (sprites.setErrorHandler) sprites.setErrorHandler(ErrorPointer());
  ConstructionLog().push_back({false, static_cast<int>(Module::Sprites)});
}

void ConstructSecondGroup() {
  CoreData& core = *GetCoreData();
  Wire(Module::Input, core.instance);
  Wire(Module::DllCalls);
  Wire(Module::Sound, core.window);
  Wire(Module::Music, core.window);
  Wire(Module::Files);
  Wire(Module::Ftp, core.instance);
  Wire(Module::Memblocks, core.instance);
  Wire(Module::Video, core.instance);
  Wire(Module::Bitmaps, core.instance);
  Wire(Module::Multiplayer);
  Wire(Module::Cameras, core.libraryA, core.libraryD);
  Wire(Module::Lights, core.libraryA);
  Wire(Module::Terrain, core.libraryA, core.libraryD);
  Wire(Module::Objects3D, core.libraryA, core.libraryD, core.libraryG, core.libraryE);
  Wire(Module::World, core.libraryA, core.libraryD, core.libraryF, core.libraryE);
  // Extension slots 1 to 3 with a handle are only marked constructed. None of their entries is
  // called and none is logged, so DestructModules calls nothing for them but still clears their
  // flags.
  for (int i = 1; i <= 3; ++i) {
    if (ExtensionPending(i)) core.moduleConstructed[kFlagExtension1 + i] = 1;
  }
  Wire(Module::Vectors, core.libraryA);
  Wire(Module::Particles, core.libraryA, core.libraryD);
  // Slots 0 and 4 are wired after every built-in module, so they are destroyed before any of them.
  if (ExtensionPending(0)) WireExtension(0);
  if (ExtensionPending(4)) WireExtension(4);
}

void DestructModules() {
  CoreData& core = *GetCoreData();
  auto& log = ConstructionLog();
  // Walks the log backwards: after both groups, extension slot 4 is destroyed first and Display
  // last.
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (it->extension) {
      const ExtensionEntries& e = Modules().extensions[it->index];
      if (e.destruct) e.destruct();
      // An extension slot calls whichever destructors are set; binding gives slot 4 only
      // destructCsg and the other slots only destruct.
      if (e.destructCsg) e.destructCsg();
    } else if (auto destruct = Modules().modules[it->index].destruct) {
      destruct();
    }
  }
  log.clear();
  for (auto& flag : core.moduleConstructed) flag = 0;
}

void RefreshModules(int mode) {
  if (auto refresh = Modules()[Module::Display].refresh) refresh(mode);
  // Files, Ftp and World are not in this order, so no refresh entry of theirs is ever called.
  static constexpr Module kOrder[] = {
      Module::Text,      Module::Draw2D,      Module::Sprites,   Module::Image,   Module::Input,
      Module::DllCalls,  Module::Memblocks,   Module::Bitmaps,   Module::Video,   Module::Multiplayer,
      Module::Objects3D, Module::Cameras,     Module::Terrain,   Module::Lights,  Module::Particles,
      Module::Vectors,   Module::Sound,       Module::Music,
  };
  for (Module m : kOrder) {
    if (auto refresh = Modules()[m].refresh) refresh(mode);
  }

  // Libraries loaded by the DLL-call module that asked for the refresh as well.
  const CoreData& core = *GetCoreData();
  if (core.libraryTable == nullptr) return;
  auto* handles = static_cast<LibraryHandle*>(core.libraryTable);
  // The library table holds 256 handles followed directly by 256 one-byte flags; only a flag of 1
  // lets a library receive the refresh.
  auto* flags = reinterpret_cast<const std::uint8_t*>(handles + 256);
  // Slot 0 is skipped and the scan stops at the first null handle. With handles 1 and 2 set and 3
  // null, no library past slot 2 is reached. The refresh entry is looked up by name again on every
  // broadcast.
  for (int i = 1; i < 256 && handles[i] != nullptr; ++i) {
    if (flags[i] != 1) continue;
    if (auto refresh = Lookup<void (*)(int)>(handles[i], kRefreshD3D)) refresh(mode);
  }
}

}  // namespace zarvo::core
