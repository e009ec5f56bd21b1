// The submission a filled report page sends, and the text of a page.
#include "feedback/clsWebForm.h"

#include <gtest/gtest.h>

#include "shell/prg.h"
#include "support/PublisherPage.h"

TEST(WebForm, FillsTheFormAsABrowserSendsIt) {
  const std::string html = GbkToUtf8(GbkReportPage());
  TWebFormPost post;
  std::string why;
  ASSERT_TRUE(BuildInfoFormPost(html, "http://s.example/e/TestErrInfo/RegInfo_InSert.asp", "GBK",
                                "[错误反馈]\r\nAllTestID=7\nAnswer=A B", "LorvaneE2E2027版", post, why))
      << why;
  EXPECT_EQ(post.Method, "POST");
  EXPECT_EQ(post.URL, "http://s.example/e/TestErrInfo/RegInfo_Save.asp");
  EXPECT_EQ(post.ContentType, "application/x-www-form-urlencoded");
  // Fields in page order; the unchecked box and the reset button are not sent,
  // the clicked submit button is; line breaks go as CR LF.
  EXPECT_EQ(post.Body, "Kind=" + FormUrlEncode(Utf8ToGbk("题库")) +
                           "&Info=" + FormUrlEncode(Utf8ToGbk("[错误反馈]\r\nAllTestID=7\r\nAnswer=A B")) +
                           "&Version=LorvaneE2E2027%B0%E6&Add=" + FormUrlEncode(Utf8ToGbk("提交")));
  EXPECT_NE(post.Body.find("Answer%3DA+B"), std::string::npos);
}

TEST(WebForm, FormVariants) {
  TWebFormPost post;
  std::string why;
  // Ids instead of names, any case; a GET form; a character GBK lacks.
  const std::string getPage =
      "<form action='save.asp?old=1'><input id='INFO' name='i'><input id='version' name='v'>"
      "<button id='add'>发送</button></form><p>信息</p>";
  ASSERT_TRUE(BuildInfoFormPost(getPage, "http://s.example/d/p.asp", "GBK", "ab\r\nc 😀", "V1", post, why)) << why;
  EXPECT_EQ(post.Method, "GET");
  EXPECT_EQ(post.URL, "http://s.example/d/save.asp?i=abc+%26%23128512%3B&v=V1");

  // accept-charset wins over the page; multipart keeps the bytes as they are.
  const std::string multi =
      "<form method=post enctype='multipart/form-data' accept-charset='utf-8'>"
      "<input type=hidden name=Info><input name=Version><input type=image name=Add src=a.gif></form>";
  ASSERT_TRUE(BuildInfoFormPost(multi, "http://s.example/p", "GBK", "信息\nx", "V", post, why)) << why;
  EXPECT_EQ(post.URL, "http://s.example/p");
  ASSERT_EQ(post.ContentType.rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_NE(post.Body.find("name=\"Info\"\r\n\r\n信息\r\nx\r\n"), std::string::npos);
  EXPECT_NE(post.Body.find("name=\"Add.x\"\r\n\r\n0\r\n"), std::string::npos);

  struct Bad {
    const char* Html;
  };
  const Bad bad[] = {
      {"<form><input name=Info><input name=Version></form>"},                 // no Add
      {"<input name=Info><input name=Version><input type=submit name=Add>"},  // no form
      {"<form action='javascript:go()'><input name=Info><input name=Version><input type=submit name=Add></form>"},
  };
  for (const Bad& b : bad)
    EXPECT_FALSE(BuildInfoFormPost(b.Html, "http://s.example/p", "UTF-8", "x", "v", post, why)) << b.Html;
}

TEST(WebForm, PageTextLeavesOutScripts) {
  EXPECT_EQ(PageText("<html><head><title>T</title><script>var s='信息';</script><style>p{}</style></head>"
                     "<body><p>A<b>B</b></p></body></html>"),
            "TAB");
}

// Pages whose tree does not hold every field inside its form: a browser still
// sends the fields its parser read while the form was open, and those a form
// attribute names; a form start tag inside an open form is ignored.
TEST(WebForm, SendsTheFieldsABrowserReadsIntoTheForm) {
  struct TCase {
    const char* Name;
    const char* Html;
    const char* Query;
  };
  const TCase cases[] = {
      {"FormClosedByItsTableCell",
       "<table><tr><td><form action=s></td></tr><tr><td><input name=Info></td>"
       "<td><input name=Version><input type=submit name=Add value=go></td></tr></table></form><input name=after>",
       "Info=x&Version=v&Add=go"},
      {"FormClosedByAMisnestedDiv",
       "<div><form action=s><input name=Info></div><input name=Version><button name=Add value=b>+</button></form>"
       "<input name=out value=1>",
       "Info=x&Version=v&Add=b"},
      {"FormAttribute",
       "<form id=f action=s><input name=Info><input name=elsewhere form=g value=1></form>"
       "<input name=Version form=f><input type=submit name=Add form=f value=go><form id=g></form>",
       "Info=x&Version=v&Add=go"},
      {"NestedFormStartIgnored",
       "<form action=s><input name=Info><form action=t><input name=Version></form><input name=after>"
       "<input type=submit name=Add value=go>",
       "Info=x&Version=v"},
      {"TextareaFirstLineBreakAndCarriageReturns",
       "<form action=s>\r\n<textarea name=Info>\r\nold</textarea><textarea name=t>\r\n\r\na\rb</textarea>"
       "<input name=Version><input type=submit name=Add value=go></form>",
       "Info=x&t=%0D%0Aa%0D%0Ab&Version=v&Add=go"},
  };
  for (const TCase& c : cases) {
    TWebFormPost post;
    std::string why;
    ASSERT_TRUE(BuildInfoFormPost(c.Html, "http://s.example/p", "UTF-8", "x", "v", post, why)) << c.Name << ": " << why;
    EXPECT_EQ(post.Method, "GET") << c.Name;
    EXPECT_EQ(post.URL, std::string("http://s.example/s?") + c.Query) << c.Name;
  }
}

TEST(WebForm, PageTextKeepsEntitiesAndDropsTheFirstLineBreakOfPre) {
  EXPECT_EQ(PageText("<p>a &amp; b&nbsp;&lt;c&gt;</p><pre>\r\nx\r\ny</pre><!-- note --><noscript>n</noscript>"),
            "a & b\xC2\xA0<c>x\ny");
}
