// PageURL: local paths as file:// addresses a browser reads pages from.
#include "testbuild/PageURL.h"

#include <gtest/gtest.h>

TEST(FileURLTest, PathsOfEitherKindBecomeAddresses) {
  const struct {
    const char* Path;
    const char* Url;
  } cases[] = {
      {"/tmp/a b/x.html", "file:///tmp/a%20b/x.html"},
      {"/home/张三/x.html", "file:///home/%E5%BC%A0%E4%B8%89/x.html"},
      {"C:\\备考 资料\\x.html", "file:///C:/%E5%A4%87%E8%80%83%20%E8%B5%84%E6%96%99/x.html"},
      {"d:/tmp/x#1.html", "file:///d:/tmp/x%231.html"},
      {"1:/x", "file://1%3A/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileURL(c.Path), c.Url) << c.Path;
}
