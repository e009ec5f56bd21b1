// The charset of a page, from its header, its meta tags or its bytes.
#include "feedback/clsWebCharset.h"

#include <gtest/gtest.h>

#include "shell/prg.h"

// A charset in the Content-Type header, quoted or not, is used; without one a meta tag is read;
// names come back upper-case and mapped (GB2312 to GBK, ISO-8859-1 to WINDOWS-1252); a plain ASCII
// body gives UTF-8 and untagged GBK bytes give GBK.
TEST(WebCharset, FindsThePageCharset) {
  struct Case {
    std::string ContentType, Body, Want;
  };
  const Case cases[] = {
      {"text/html; charset=GB2312", "", "GBK"},
      {"text/html;charset=\"utf-8\"", "", "UTF-8"},
      {"text/html", "<meta charset='gbk'>", "GBK"},
      {"text/html", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=big5\">", "BIG5"},
      {"text/html", "<p>plain ascii</p>", "UTF-8"},
      {"text/html", Utf8ToGbk("<p>信息</p>"), "GBK"},
      {"text/html; charset=iso-8859-1", "", "WINDOWS-1252"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageCharset(c.ContentType, c.Body), c.Want) << c.ContentType << c.Body;
}
