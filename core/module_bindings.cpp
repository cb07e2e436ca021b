// The entry points of every module built into the engine, bound into the core's table.
// A module that is not built leaves its entry empty and the core skips it.
#include "basic3d/basic3d_internal.h"
#include "animation/animation_internal.h"
#include "bitmap/bitmap_internal.h"
#include "camera/camera_internal.h"
#include "core/modules.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "draw2d/draw2d_internal.h"
#include "files/files_internal.h"
#include "files/memblock_internal.h"
#include "image/image_internal.h"
#include "input/input_internal.h"
#include "light/light_internal.h"
#include "music/music_internal.h"
#include "matrix/matrix_internal.h"
#include "particles/particles_internal.h"
#include "sound/sound_internal.h"
#include "net/ftp_internal.h"
#include "net/multiplayer_internal.h"
#include "sprite/sprite_internal.h"
#include "system/system_internal.h"
#include "text/text.h"
#include "text/text_internal.h"
#include "vectors/vectors_internal.h"

namespace zarvo::core {

// Starts by assigning an empty table, so every entry, extension slot and role structure not named
// below is null. World, objects.autoCollision and the world entries stay null, and the core skips
// each null entry. Each construct lambda adapts a module's own constructor to the four-handle
// ConstructFn. It forwards only the handles that constructor takes and drops the rest.
void BindBuiltInModules(ModuleTable& table) {
  table = ModuleTable{};
  // Only the first handle reaches input::Constructor; ConstructSecondGroup passes the instance
  // there.
  table[Module::Input] = {
      .name = "input",
      .construct = [](void* instance, void*, void*, void*) { input::Constructor(instance); },
      .destruct = input::Destructor,
      .setErrorHandler = input::SetErrorHandler,
      .passCoreData = input::PassCoreData,
      .refresh = input::RefreshD3D,
  };
  // DllCalls binds no refresh, so its place in RefreshModules' order calls nothing. Libraries that
  // module loaded are refreshed through the core's library table instead.
  table[Module::DllCalls] = {
      .name = "dll calls",
      .construct = [](void*, void*, void*, void*) { system::Constructor(); },
      .destruct = system::Destructor,
      .setErrorHandler = system::SetErrorHandler,
      .passCoreData = system::PassCoreData,
  };
  // ConstructEarlyGroup passes libraryA here, which this lambda drops.
  table[Module::Text] = {
      .name = "text",
      .construct = [](void*, void*, void*, void*) { text::Constructor(); },
      .destruct = text::Destructor,
      .setErrorHandler = text::SetErrorHandler,
      .passCoreData = text::PassCoreData,
      .refresh = text::RefreshD3D,
  };
  // The role entries are members of the table separate from modules[]. They are set field by field
  // after the module's own entry, and assigning the module entry does not touch them.
  table.text.setTextFontWithCharacterSet = SetTextFontWithCharacterSet;
  table.text.textHeight = TextHeight;
  table.text.print = text::PrintAtCursor;
  table.text.clearBehindInput = text::ClearBehindInput;
  // This entry has no construct or passCoreData. ConstructEarlyGroup brings the display up through
  // handOver with mode 1 instead of Wire, and RefreshModules calls this refresh before any other
  // module's.
  table[Module::Display] = {
      .name = "display",
      .destruct = display::Destructor,
      .setErrorHandler = display::SetErrorHandler,
      .refresh = display::RefreshD3D,
      .handOver = display::HandOver,
  };
  // Assigning the whole structure resets any display role not listed here to null.
  table.display = {
      .createDirect3D = display::CreateDirect3D,
      .overrideWindow = OverrideHWND,
      .setupDisplay = display::SetupDisplay,
      .beginScene = display::BeginScene,
      .endScene = display::EndScene,
      .presentScreen = display::PresentScreen,
      .clearScreen = display::ClearScreen,
  };
  table[Module::Draw2D] = {
      .name = "2d",
      .construct = [](void*, void*, void*, void*) { draw2d::Constructor(); },
      .destruct = draw2d::Destructor,
      .setErrorHandler = draw2d::SetErrorHandler,
      .passCoreData = draw2d::PassCoreData,
      .refresh = draw2d::RefreshD3D,
  };
  // receiveLibrary and afterWiring are called only by ConstructEarlyGroup's own image sequence.
  // libraryC arrives right after construction, and the sprite hooks are installed after the record
  // is passed.
  table[Module::Image] = {
      .name = "image",
      .construct = [](void*, void*, void*, void*) { image::Constructor(); },
      .destruct = image::Destructor,
      .setErrorHandler = image::SetErrorHandler,
      .passCoreData = image::PassCoreData,
      .refresh = image::RefreshD3D,
      .receiveLibrary = image::ReceiveLibrary,
      .afterWiring = image::InstallSpriteHooks,
  };
  // Sprites are constructed right after image installs its sprite hooks in ConstructEarlyGroup.
  table[Module::Sprites] = {
      .name = "sprites",
      .construct = [](void*, void*, void*, void*) { sprite::Constructor(); },
      .destruct = sprite::Destructor,
      .setErrorHandler = sprite::SetErrorHandler,
      .passCoreData = sprite::PassCoreData,
      .refresh = sprite::RefreshD3D,
  };
  table.sprites = {
      .saveSpriteBackground = sprite::SaveSpriteBackground,
      .restoreSpriteBackground = sprite::RestoreSpriteBackground,
      .drawAllSprites = sprite::DrawAllSprites,
  };
  table[Module::Bitmaps] = {
      .name = "bitmaps",
      .construct = [](void*, void*, void*, void*) { bitmap::Constructor(); },
      .destruct = bitmap::Destructor,
      .setErrorHandler = bitmap::SetErrorHandler,
      .passCoreData = bitmap::PassCoreData,
      .refresh = bitmap::RefreshD3D,
  };
  // The first handle is forwarded as the window. ConstructSecondGroup passes core.window to both
  // sound and music, but music's lambda drops it.
  table[Module::Sound] = {
      .name = "sound",
      .construct = [](void* window, void*, void*, void*) { sound::Constructor(window); },
      .destruct = sound::Destructor,
      .setErrorHandler = sound::SetErrorHandler,
      .passCoreData = sound::PassCoreData,
      .update = sound::Update,
  };
  // Files, Ftp and World are absent from RefreshModules' fixed order, so a refresh entry added to
  // any of them would never be called.
  table[Module::Files] = {
      .name = "files",
      .construct = [](void*, void*, void*, void*) { files::Constructor(); },
      .destruct = files::Destructor,
      .setErrorHandler = files::SetErrorHandler,
      .passCoreData = files::PassCoreData,
  };
  table[Module::Memblocks] = {
      .name = "memblocks",
      .construct = [](void*, void*, void*, void*) { memblock::Constructor(); },
      .destruct = memblock::Destructor,
      .setErrorHandler = memblock::SetErrorHandler,
      .passCoreData = memblock::PassCoreData,
  };
  // Multiplayer and FTP are both bound from the net namespace; the Ftp-prefixed functions keep the
  // two modules' entries apart.
  table[Module::Multiplayer] = {
      .name = "multiplayer",
      .construct = [](void*, void*, void*, void*) { net::Constructor(); },
      .destruct = net::Destructor,
      .setErrorHandler = net::SetErrorHandler,
      .passCoreData = net::PassCoreData,
  };
  table[Module::Ftp] = {
      .name = "ftp",
      .construct = [](void*, void*, void*, void*) { net::FtpConstructor(); },
      .destruct = net::FtpDestructor,
      .setErrorHandler = net::FtpSetErrorHandler,
      .passCoreData = net::FtpPassCoreData,
  };
  table[Module::Music] = {
      .name = "music",
      .construct = [](void*, void*, void*, void*) { music::Constructor(); },
      .destruct = music::Destructor,
      .setErrorHandler = music::SetErrorHandler,
      .passCoreData = music::PassCoreData,
      .update = music::Update,
  };
  // The Video slot carries the name "animation" and the animation namespace's entries. It is the
  // only module here with both an update and a refresh entry.
  table[Module::Video] = {
      .name = "animation",
      .construct = [](void*, void*, void*, void*) { animation::Constructor(); },
      .destruct = animation::Destructor,
      .setErrorHandler = animation::SetErrorHandler,
      .passCoreData = animation::PassCoreData,
      .update = animation::Update,
      .refresh = animation::RefreshD3D,
  };
  table.video.drawOverFrame = animation::DrawOverFrame;
  table[Module::Vectors] = {
      .name = "vectors",
      .construct = [](void*, void*, void*, void*) { vectors::Constructor(); },
      .destruct = vectors::Destructor,
      .setErrorHandler = vectors::SetErrorHandler,
      .passCoreData = vectors::PassCoreData,
      .refresh = vectors::RefreshD3D,
  };
  // Wire passes libraryA, libraryD, libraryG and libraryE to this slot, and the lambda drops all
  // four.
  table[Module::Objects3D] = {
      .name = "3d objects",
      .construct = [](void*, void*, void*, void*) { basic3d::Constructor(); },
      .destruct = basic3d::Destructor,
      .setErrorHandler = basic3d::SetErrorHandler,
      .passCoreData = basic3d::PassCoreData,
      .refresh = basic3d::RefreshD3D,
  };
  // autoCollision is left out, so it stays null from the reset at the top.
  table.objects = {
      .stencilStart = basic3d::StencilStart,
      .drawMain = basic3d::DrawMain,
      .drawTransparent = basic3d::DrawTransparent,
      .stencilEnd = basic3d::StencilEnd,
      .drawOverlays = basic3d::DrawOverlays,
      .rememberPlacement = basic3d::RememberPlacement,
  };
  // Cameras receive libraryA and libraryD from Wire, and this lambda drops both.
  table[Module::Cameras] = {
      .name = "cameras",
      .construct = [](void*, void*, void*, void*) { camera::Constructor(); },
      .destruct = camera::Destructor,
      .setErrorHandler = camera::SetErrorHandler,
      .passCoreData = camera::PassCoreData,
      .refresh = camera::RefreshD3D,
  };
  table.cameras = {
      .beginCameraRendering = camera::BeginCameraRendering,
      .getRenderCameraId = camera::GetRenderCameraId,
      .perCameraHook = camera::PerCameraHook,
      .nextCameraRendering = camera::NextCameraRendering,
  };
  table[Module::Lights] = {
      .name = "lights",
      .construct = [](void*, void*, void*, void*) { light::Constructor(); },
      .destruct = light::Destructor,
      .setErrorHandler = light::SetErrorHandler,
      .passCoreData = light::PassCoreData,
      .refresh = light::RefreshD3D,
  };
  table[Module::Terrain] = {
      .name = "terrain grids",
      .construct = [](void*, void*, void*, void*) { matrix::Constructor(); },
      .destruct = matrix::Destructor,
      .setErrorHandler = matrix::SetErrorHandler,
      .passCoreData = matrix::PassCoreData,
      .refresh = matrix::RefreshD3D,
  };
  table.terrain = {
      .drawOrdinaryMatrices = matrix::DrawOrdinaryMatrices,
      .drawLateMatrices = matrix::DrawLateMatrices,
  };
  // Particles is the last built-in module ConstructSecondGroup wires, after Vectors. It receives
  // libraryA and libraryD, which this lambda drops.
  table[Module::Particles] = {
      .name = "particles",
      .construct = [](void*, void*, void*, void*) { particles::Constructor(); },
      .destruct = particles::Destructor,
      .setErrorHandler = particles::SetErrorHandler,
      .passCoreData = particles::PassCoreData,
      .refresh = particles::RefreshD3D,
  };
  table.particles = {.updateAndDraw = particles::UpdateAndDraw};
}

}  // namespace zarvo::core
