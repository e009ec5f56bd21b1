// clsPlatformFonts (posix side): the installed font families as fontconfig
// lists them.
#include "platform/clsPlatformFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

std::vector<std::string> PlatformFontFamilies() {
  std::vector<std::string> names;
  // A configuration of its own, freed on return: the list is asked for only
  // when the font chooser opens, so a process-wide one would sit in memory
  // (and be reported by the leak checker) for nothing.
  std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
  if (!config) return names;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                      FcObjectSetDestroy);
  if (!pattern || !objects) return names;
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(FcFontList(config.get(), pattern.get(), objects.get()),
                                                                FcFontSetDestroy);
  if (!fonts) return names;
  for (int i = 0; i < fonts->nfont; ++i) {
    // A font may carry its family in several languages ("宋体" and "SimSun").
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      const std::string name = reinterpret_cast<const char*>(family);
      if (!name.empty() && name[0] != '@') names.push_back(name);
    }
  }
  return names;
}
