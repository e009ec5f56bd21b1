// Tests of the installed font families the font chooser lists.
#include "platform/clsPlatformFonts.h"

#include <gtest/gtest.h>

TEST(PlatformFontFamiliesTest, ListsTheInstalledFamiliesByName) {
  // The program's dependencies install fonts (Chinese ones among them), so
  // the list is never empty where it runs.
  const std::vector<std::string> names = PlatformFontFamilies();
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    EXPECT_FALSE(n.empty());
    EXPECT_NE(n.front(), '@') << n;
    EXPECT_EQ(n.find('\0'), std::string::npos) << n;
  }
}
