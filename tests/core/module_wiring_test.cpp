/*
 * Checks the order in which the core constructs, wires, refreshes and destroys its modules, and
 * how it binds extension libraries. Each built-in module is replaced by a Recorder whose entries
 * append call names to one shared list. Each test compares that list with an expected sequence,
 * and TearDown restores the built-in table. A second fixture loads a real shared library through
 * dlopen. Its exported entries are found by name and record their own calls, which shows how
 * extension slots are wired.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "core/modules.h"
#include "tests/support/engine_fixture.h"

namespace zarvo {
namespace {

using core::Module;

// One function-local static list serves every Recorder instantiation, so calls from all modules
// land in a single ordered list.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Names are indexed by the Module value, so this array must follow the enum's order, or calls
// would carry the wrong module name.
const char* NameOf(Module m) {
  static const char* const kNames[] = {
      "display", "2d",      "text",  "image",   "sprites", "input",     "dll",     "sound",
      "music",   "files",   "ftp",   "memblocks", "video", "bitmaps",   "multiplayer", "cameras",
      "lights",  "terrain", "objects", "world", "vectors", "particles"};
  return kNames[static_cast<int>(m)];
}

// Each argument becomes h or 0, so the strings show which constructor arguments were non-null
// without carrying addresses.
std::string Handle(void* h) { return h == nullptr ? "0" : "h"; }

// Entries that record every call, one instantiation per module.
template <Module M>
struct Recorder {
  static void Construct(void* a, void* b, void* c, void* d) {
    Calls().push_back(std::string(NameOf(M)) + ".Constructor(" + Handle(a) + Handle(b) + Handle(c) + Handle(d) + ")");
  }
  static void Destruct() { Calls().push_back(std::string(NameOf(M)) + ".Destructor"); }
  // Records a Bad variant unless the call receives the slot or record that the core itself holds,
  // so passing any other pointer shows up in the list.
  static void SetErrorHandler(std::int32_t* slot) {
    Calls().push_back(std::string(NameOf(M)) + (slot == GetCoreData()->errorSlot ? ".SetErrorHandler" : ".BadSlot"));
  }
  static void PassCoreData(CoreData* core) {
    Calls().push_back(std::string(NameOf(M)) + (core == GetCoreData() ? ".PassCoreData" : ".BadRecord"));
  }
  static void Refresh(int mode) { Calls().push_back(std::string(NameOf(M)) + ".Refresh" + std::to_string(mode)); }
  static void HandOver(CoreData*, int mode) { Calls().push_back(std::string(NameOf(M)) + ".HandOver" + std::to_string(mode)); }
  static void ReceiveLibrary(LibraryHandle) { Calls().push_back(std::string(NameOf(M)) + ".ReceiveLibrary"); }
  static void AfterWiring() { Calls().push_back(std::string(NameOf(M)) + ".AfterWiring"); }

  // Every module gets constructor, destructor, error-handler, record and refresh entries. Only
  // Display gets handOver, and only Image gets receiveLibrary and afterWiring, so those calls can
  // appear for those modules alone.
  static core::ModuleEntries Entries() {
    core::ModuleEntries e;
    e.name = NameOf(M);
    e.construct = Construct;
    e.destruct = Destruct;
    e.setErrorHandler = SetErrorHandler;
    e.passCoreData = PassCoreData;
    e.refresh = Refresh;
    if (M == Module::Display) e.handOver = HandOver;
    if (M == Module::Image) {
      e.receiveLibrary = ReceiveLibrary;
      e.afterWiring = AfterWiring;
    }
    return e;
  }
};

// The fold expression assigns a Recorder's entries to each table slot from 0 to Count - 1.
template <int... I>
void BindRecorders(std::integer_sequence<int, I...>) {
  ((core::Modules()[static_cast<Module>(I)] = Recorder<static_cast<Module>(I)>::Entries()), ...);
}

class ModuleWiring : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BindRecorders(std::make_integer_sequence<int, static_cast<int>(Module::Count)>());
    // The list is emptied so that calls from earlier tests are not counted in this one.
    Calls().clear();
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The built-in entries go back into the table so that later tests run with the real modules.
    core::BindBuiltInModules(core::Modules());
  }
};

std::vector<std::string> Wired(const std::string& name, const std::string& args) {
  // The usual wiring order: constructor, then error slot, then core record.
  return {name + ".Constructor(" + args + ")", name + ".SetErrorHandler", name + ".PassCoreData"};
}

TEST_F(ModuleWiring, EarlyGroupOrder) {
  core::ConstructEarlyGroup();
  // Display appears only as a HandOver with mode 1, yet its constructed flag is still checked
  // below.
  std::vector<std::string> expected = {"display.HandOver1"};
  for (auto s : Wired("2d", "0000")) expected.push_back(s);
  for (auto s : Wired("text", "0000")) expected.push_back(s);
  // Image receives the library handle between its constructor and its error slot, and AfterWiring
  // comes last.
  for (auto s : {"image.Constructor(0000)", "image.ReceiveLibrary", "image.SetErrorHandler",
                 "image.PassCoreData", "image.AfterWiring"}) {
    expected.push_back(s);
  }
  // Sprites take the record before the error slot.
  for (auto s : {"sprites.Constructor(0000)", "sprites.PassCoreData", "sprites.SetErrorHandler"}) {
    expected.push_back(s);
  }
  EXPECT_EQ(Calls(), expected);
  for (int flag : {kFlagDisplay, kFlag2D, kFlagText, kFlagImage, kFlagSprites}) {
    EXPECT_EQ(core().moduleConstructed[flag], 1) << flag;
  }
}

TEST_F(ModuleWiring, TextIsSkippedWhenAlreadyConstructed) {
  core().moduleConstructed[kFlagText] = 1;
  core::ConstructEarlyGroup();
  // rfind at position 0 tests the prefix: no recorded call may start with text. once its flag is
  // already 1.
  for (const auto& call : Calls()) EXPECT_EQ(call.rfind("text.", 0), std::string::npos) << call;
}

TEST_F(ModuleWiring, SecondGroupOrderAndHandles) {
  int window = 0, instance = 0;
  // Making window and instance non-null shows which constructors are given a handle, seen as h in
  // the first position.
  core().window = &window;
  core().instance = &instance;
  core::ConstructSecondGroup();
  std::vector<std::string> expected;
  const std::pair<const char*, const char*> kOrder[] = {
      {"input", "h000"},     {"dll", "0000"},     {"sound", "h000"},       {"music", "h000"},
      {"files", "0000"},     {"ftp", "h000"},     {"memblocks", "h000"},   {"video", "h000"},
      {"bitmaps", "h000"},   {"multiplayer", "0000"}, {"cameras", "0000"}, {"lights", "0000"},
      {"terrain", "0000"},   {"objects", "0000"}, {"world", "0000"},       {"vectors", "0000"},
      {"particles", "0000"}};
  for (auto [name, args] : kOrder) {
    for (auto s : Wired(name, args)) expected.push_back(s);
  }
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(core().moduleConstructed[kFlagVectors], 1);
  EXPECT_EQ(core().moduleConstructed[kFlagMusic], 1);
  EXPECT_EQ(core().moduleConstructed[kFlagExtension1], 0);  // no extension library is loaded
}

TEST_F(ModuleWiring, AbsentModulesAreSkippedButFlagged) {
  // An empty table has no entries, so every call is skipped, yet the constructed flags are still
  // set, as the particles flag shows.
  core::Modules() = core::ModuleTable{};
  core::ConstructEarlyGroup();
  core::ConstructSecondGroup();
  core::RefreshModules(0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(core().moduleConstructed[kFlagParticles], 1);
}

TEST_F(ModuleWiring, RefreshBroadcastOrder) {
  // The refresh broadcast has its own order: text comes before 2d, and sound and music come last.
  core::RefreshModules(0);
  std::vector<std::string> expected;
  for (const char* name : {"display", "text", "2d", "sprites", "image", "input", "dll", "memblocks", "bitmaps",
                           "video", "multiplayer", "objects", "cameras", "terrain", "lights", "particles",
                           "vectors", "sound", "music"}) {
    expected.push_back(std::string(name) + ".Refresh0");
  }
  EXPECT_EQ(Calls(), expected);
}

TEST_F(ModuleWiring, DestructorsRunLatestFirstAndClearTheFlags) {
  core::ConstructEarlyGroup();
  core::ConstructSecondGroup();
  Calls().clear();
  // Destruction starts with particles and ends with display, and it clears the flags. A second run
  // therefore finds nothing to destroy.
  core::DestructModules();
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().front(), "particles.Destructor");
  EXPECT_EQ(Calls().back(), "display.Destructor");
  EXPECT_EQ(core().moduleConstructed[kFlagParticles], 0);
  Calls().clear();
  core::DestructModules();  // a second teardown finds nothing to destroy
  EXPECT_TRUE(Calls().empty());
}

// ---- Extension libraries, resolved by their exported names from a real shared library ----

#ifndef ZARVO_TEST_EXTENSION_PATH
#error "the test extension library's path is given by the build"
#endif

class ExtensionLibrary : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The library's path comes from the build. Its recording helpers are found by their exported
    // names, and reset starts each test with an empty record.
    library = dlopen(ZARVO_TEST_EXTENSION_PATH, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    calls = reinterpret_cast<const char* (*)()>(dlsym(library, "zarvo_test_extension_calls"));
    reset = reinterpret_cast<void (*)()>(dlsym(library, "zarvo_test_extension_reset"));
    ASSERT_NE(calls, nullptr);
    reset();
  }
  void TearDown() override {
    EngineTest::TearDown();
    if (library != nullptr) dlclose(library);
  }

  void* library = nullptr;
  const char* (*calls)() = nullptr;
  void (*reset)() = nullptr;
};

TEST_F(ExtensionLibrary, LibraryOneIsWiredLastWithItsExportedEntries) {
  // Slot 0 holds library one. Binding resolves its exported entries, which is why update is no
  // longer null.
  core().extensionLibraries[0] = library;
  core::BindExtensionLibraries(core::Modules(), core());
  EXPECT_NE(core::Modules().extensions[0].update, nullptr);
  // Library one is constructed through its three-argument entry, then given the error slot, then
  // the record.
  core::ConstructSecondGroup();
  EXPECT_STREQ(calls(), "construct3;seterror;passcore;");
  EXPECT_EQ(core().moduleConstructed[kFlagExtension1], 1);
  core::DestructModules();
  EXPECT_STREQ(calls(), "construct3;seterror;passcore;destruct;");
}

TEST_F(ExtensionLibrary, LibrariesTwoToFourOnlyGetTheirFlags) {
  // Slot 2 holds library three. It gets its constructed flag, but none of its entries is called.
  core().extensionLibraries[2] = library;
  core::BindExtensionLibraries(core::Modules(), core());
  core::ConstructSecondGroup();
  EXPECT_STREQ(calls(), "");
  EXPECT_EQ(core().moduleConstructed[kFlagExtension1 + 2], 1);
}

TEST_F(ExtensionLibrary, LoadedLibrariesReceiveTheRefreshWhenFlagged) {
  // Mirrors the layout the core reads through libraryTable: 256 handles followed by 256 flags.
  struct Table {
    LibraryHandle handles[256];
    std::uint8_t flags[256];
  } table{};
  table.handles[1] = library;
  table.flags[1] = 1;
  table.handles[2] = library;  // flag 0: not called
  core().libraryTable = &table;
  // Only handle 1, whose flag is 1, is refreshed, and it receives mode 1 as given.
  core::RefreshModules(1);
  EXPECT_STREQ(calls(), "refresh1;");
}

}  // namespace
}  // namespace zarvo
