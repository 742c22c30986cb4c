#include "platform/toolkit.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

#include "platform/pump.h"

namespace kvt {
namespace {

// The family fontconfig picks for Japanese sans-serif text.
std::string JapaneseFace() {
  std::string family;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  if (!pat) return family;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult r;
  FcPattern* match = FcFontMatch(nullptr, pat, &r);
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
    family = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  return family;
}

bool opened = false;
bool failed = false;
}  // namespace

bool DialogsAvailable() {
  const char* headless = std::getenv("KVT_HEADLESS");
  if (headless && *headless && std::string(headless) != "0") return false;
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

bool ToolkitOpen() {
  if (opened) return true;
  if (failed || !DialogsAvailable()) return false;
  // Opened here first: the toolkit's own opening ends the process when
  // there is no display.
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) {
    failed = true;
    return false;
  }
  fl_open_display(d);
  // The toolkit's own faces have no Japanese; its text is the program's.
  FcInit();
  std::string face = JapaneseFace();
  if (!face.empty()) {
    static std::string normal = " " + face, bold = "B" + face;
    Fl::set_font(FL_HELVETICA, normal.c_str());
    Fl::set_font(FL_HELVETICA_BOLD, bold.c_str());
  }
  opened = true;
  AddSystemPumpSource(ToolkitCheck);
  return true;
}

bool ToolkitIsOpen() { return opened; }

void ToolkitCheck() {
  if (opened) Fl::check();
}

}  // namespace kvt
