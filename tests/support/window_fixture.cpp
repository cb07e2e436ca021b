/*
 * Supplies the recording module entries and the WindowTest fixture that installs them. Each
 * recording entry appends its module, role and arguments to one process-wide call log, which tests
 * read through Calls and CallsOf. The camera entries walk the id list given to
 * BindRecordingModules, using a shared index that begin resets and next advances. SetUp clears the
 * log, and Open clears it again after opening, so a test sees only the calls its own actions
 * cause.
 */
#include "tests/support/window_fixture.h"

#include <cstdlib>

namespace zarvo::testing {
namespace {

namespace pw = platform::window;

// A function-local static, so the list exists before any entry reads it; BindRecordingModules
// replaces it whole.
std::vector<int>& CameraIds() {
  static std::vector<int> ids;
  return ids;
}
std::size_t g_camera = 0;

void Log(std::string call) { Calls().push_back(std::move(call)); }

// One recording function per entry, named by module and role.
#define RECORD(name) [] { Log(name); }

core::DisplayEntries RecordingDisplay() {
  core::DisplayEntries d;
  d.createDirect3D = [] {
    Log("display.createDirect3D");
    return true;
  };
  // Logs display.badWindow when handed any handle other than the core's current window, so a test
  // can spot the mismatch in the log.
  d.overrideWindow = [](WindowHandle w) { Log(w == GetCoreData()->window ? "display.overrideWindow" : "display.badWindow"); };
  d.setupDisplay = [](int vertexMode, int width, int height, int depth, int windowed, int lockable) {
    Log("display.setupDisplay(" + std::to_string(vertexMode) + "," + std::to_string(width) + "," +
        std::to_string(height) + "," + std::to_string(depth) + "," + std::to_string(windowed) + "," +
        std::to_string(lockable) + ")");
    return true;
  };
  d.beginScene = RECORD("display.beginScene");
  d.endScene = RECORD("display.endScene");
  d.presentScreen = RECORD("display.presentScreen");
  d.clearScreen = [](int r, int g, int b) {
    Log("display.clearScreen(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")");
  };
  return d;
}

core::TextEntries RecordingText() {
  core::TextEntries t;
  t.setTextFontWithCharacterSet = [](const char* name, int set) {
    Log(std::string("text.font(") + name + "," + std::to_string(set) + ")");
  };
  // Every character is 8 pixels wide and 16 high.
  t.print = [](const char* text, bool newline) {
    Log(std::string("text.print(") + text + (newline ? ",1)" : ",0)"));
    // Moves the core's text cursor as a real font would, 8 pixels per byte of text: printing "abc"
    // from x 0 leaves the cursor at 24.
    GetCoreData()->cursorX += 8 * static_cast<int>(std::string(text).size());
  };
  t.clearBehindInput = [](int from, int to) {
    Log("text.clear(" + std::to_string(from) + "," + std::to_string(to) + ")");
  };
  t.textHeight = [](const char*) { return 16; };
  return t;
}

core::CameraEntries RecordingCameras() {
  core::CameraEntries c;
  c.beginCameraRendering = [](int noClear) {
    g_camera = 0;
    Log("cameras.begin(" + std::to_string(noClear) + ")");
  };
  c.getRenderCameraId = [] { return CameraIds().empty() ? -1 : CameraIds()[g_camera]; };
  c.perCameraHook = [] {
    Log("cameras.hook(" + std::to_string(CameraIds()[g_camera]) + "," +
        std::to_string(GetCoreData()->cameraLoopIndex) + ")");
  };
  c.nextCameraRendering = [](int setUp) {
    Log("cameras.next(" + std::to_string(setUp) + ")");
    // Returns 1 once the index passes the last id. With ids {0, 5}, begin sets the index to 0; the
    // first next makes it 1 and returns 0; the second makes it 2 and returns 1.
    return ++g_camera >= CameraIds().size() ? 1 : 0;
  };
  return c;
}

}  // namespace

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::vector<std::string> CallsOf(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const auto& call : Calls()) {
    for (const char* p : prefixes) {
      // rfind from position 0 matches only at the start, so this is a prefix test. The break keeps
      // a call that fits several prefixes from being listed twice.
      if (call.rfind(p, 0) == 0) {
        out.push_back(call);
        break;
      }
    }
  }
  return out;
}

void WindowTest::SetUp() {
  // Forced before EngineTest::SetUp, so the engine it makes uses the headless window and no input
  // variable, whatever the environment says.
  setenv("ZARVO_VIDEO", "headless", 1);
  unsetenv("ZARVO_INPUT");
  EngineTest::SetUp();
  // Each headless pump pass advances the manual clock by 1 ms, so timed waits in the core end
  // after a known number of passes.
  pw::SetHeadlessPollHook([this] { clock.advance(1); });
  Calls().clear();
}

void WindowTest::TearDown() {
  EngineTest::TearDown();
  // Puts the built-in entries back into the module table after teardown, so recording entries
  // bound by one test do not reach the next.
  core::BindBuiltInModules(core::Modules());
}

void WindowTest::BindRecordingModules(std::vector<int> cameraIds) {
  CameraIds() = std::move(cameraIds);
  core::ModuleTable& t = core::Modules();
  t.display = RecordingDisplay();
  t.text = RecordingText();
  t.cameras = RecordingCameras();
  // The recording display makes no device: the modules that draw through one are left out.
  t[core::Module::Cameras] = {};
  t[core::Module::Lights] = {};
  t[core::Module::Display].handOver = [](CoreData*, int mode) { Log("display.handOver(" + std::to_string(mode) + ")"); };
  t[core::Module::Display].setErrorHandler = [](std::int32_t*) { Log("display.setErrorHandler"); };
  t[core::Module::Music].update = RECORD("music.update");
  t[core::Module::Sound].update = RECORD("sound.update");
  t[core::Module::Video].update = RECORD("video.update");
  t.sprites = {RECORD("sprites.save"), RECORD("sprites.restore"), RECORD("sprites.draw")};
  t.objects = {RECORD("objects.autoCollision"), RECORD("objects.stencilStart"), RECORD("objects.drawMain"),
               RECORD("objects.drawTransparent"), RECORD("objects.stencilEnd"), RECORD("objects.drawOverlays"),
               RECORD("objects.rememberPlacement")};
  t.world = {RECORD("world.collision"), RECORD("world.draw"), RECORD("world.recordPositions")};
  t.terrain = {RECORD("terrain.ordinary"), RECORD("terrain.late")};
  t.particles = {RECORD("particles.updateAndDraw")};
  t.extensions[0].update = RECORD("extension.update");
}

int WindowTest::Open(int mode, int width, int height, const char* title) {
  int result = OpenDisplay(mode, width, height, 32, nullptr, title);
  // Drops the calls OpenDisplay made, so assertions start from an already open window.
  Calls().clear();
  return result;
}

void WindowTest::Deliver(pw::Message message) {
  // Pumping right after posting means the message has been handled by the time Deliver returns.
  pw::PostMessage(std::move(message));
  PumpMessages();
}

}  // namespace zarvo::testing
