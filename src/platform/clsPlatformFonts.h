// clsPlatformFonts: the font families installed on the system, for the
// reading look's font chooser.
#pragma once

#include <string>
#include <vector>

/// The family names of the installed fonts, UTF-8, in no set order and
/// possibly repeated: every name a family is known by, so a Chinese font
/// shows its Chinese name ("宋体") as well as its Latin one ("SimSun") where
/// the system has both. Vertical-writing faces ("@...") are left out. Empty
/// when the system cannot list its fonts.
std::vector<std::string> PlatformFontFamilies();
