/*
 * Fills two global hook tables, so the lower layers reach screen code without including its
 * headers. The lambdas read the skin and settings when called, so they follow a later skin load.
 */
#include "screen/install_hooks.h"

#include "engine/common/settings.h"
#include "engine/engine_hooks.h"
#include "media/media_hooks.h"
#include "screen/bga.h"
#include "screen/hud.h"
#include "screen/play_frame.h"
#include "screen/skin.h"
#include "screen/sys_text.h"

namespace kvt {

void InstallScreenHooks() {
  EngineHooks::Screen& e = enginehooks.screen;
  e.PlayFrame = PlayFrame;
  e.ResetMissCheck = ResetMissCheck;
  e.SetOptionIndicators = SetOptionIndicators;
  e.loadSkin = loadSkin;
  e.ClearBgaFrame = ClearBgaFrame;
  e.LoadCourseBGA = LoadCourseBGA;
  e.LoadStageImage = LoadStageImage;
  e.ReleaseStagePicture = ReleaseStagePicture;
  e.TitleScrollChars = [] { return skin.TitleScrollChars; };

  MediaHooks::Screen& m = mediahooks.screen;
  m.DrawSysText = DrawSysText;
  m.SysFontCharH = [] { return static_cast<int32_t>(skin.SysFontCharH); };
  m.ScreenRect = [] { return skin.ScreenRect; };
  // Takes the size of BgaArea but not its position, as the rectangle is in the surface's own
  // coordinates.
  m.BgaSurfaceRect = [] { return Rect{0, 0, skin.BgaArea.w, skin.BgaArea.h}; };
  m.ReloadSkin = [] { loadSkin(settings.brd); };
  m.ReleaseSkinSurfaces = [] {
    // Resetting in place keeps the number of slots, so the clips' Surface indices stay in range.
    for (SurfacePtr& s : skin.SkinSurfaces) s.reset();
  };
}

}  // namespace kvt
