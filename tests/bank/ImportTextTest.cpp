// Tests of reading an imported file's bytes as text: UTF-8 with or without
// its byte-order mark, GBK, and bytes neither reads.
#include "bank/clsImportText.h"

#include <gtest/gtest.h>

#include "shell/prg.h"

struct TDecodeCase {
  const char* Name;
  std::string Bytes;
  bool Ok;
  const char* Encoding;
  std::string Text;  // when Ok
  int BadLine;       // when not
};

static void PrintTo(const TDecodeCase& c, std::ostream* os) { *os << c.Name; }

class DecodeImportTextTest : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeImportTextTest, ReadsUtf8OrGbkAndNamesTheLineOfABadByte) {
  const TDecodeCase& c = GetParam();
  TImportText t = DecodeImportText(c.Bytes);
  EXPECT_EQ(t.Ok, c.Ok);
  EXPECT_EQ(t.Encoding, c.Encoding);
  if (c.Ok) EXPECT_EQ(t.Text, c.Text);
  else
    EXPECT_EQ(t.BadLine, c.BadLine);
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeImportTextTest,
                         ::testing::Values(TDecodeCase{"Utf8", "题型,题干\n单选题,呼吸", true, "UTF-8",
                                                       "题型,题干\n单选题,呼吸", 0},
                                           TDecodeCase{"Utf8WithBom", "\xEF\xBB\xBF题型\n", true, "UTF-8", "题型\n", 0},
                                           // "题型,题干" and "呼吸" as a Chinese office program saves them.
                                           TDecodeCase{"Gbk", "\xCC\xE2\xD0\xCD,\xCC\xE2\xB8\xC9\n\xBA\xF4\xCE\xFC",
                                                       true, "GBK", "题型,题干\n呼吸", 0},
                                           TDecodeCase{"BomThenBadUtf8",
                                                       "\xEF\xBB\xBF"
                                                       "a\nb\n\xC3(",
                                                       false, "UTF-8", "", 3},
                                           // Code page 936 has "€" at 0x80, a byte GB18030 lacks;
                                           // as the second byte of a character it stays that.
                                           TDecodeCase{"Cp936Euro",
                                                       "\xBC\xDB\xB8\xF1\x80"
                                                       "100\n\x80\x81\x80",
                                                       true, "GBK", "价格€100\n€亐", 0},
                                           // 0xFF starts no character in either.
                                           TDecodeCase{"NeitherOnLine2", "ok\n\xFF\xFF\n", false, "GBK", "", 2},
                                           TDecodeCase{"CutOffGbkAtTheEnd", "a\nb\nc\xCC", false, "GBK", "", 3}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CrLfBreaksTest, EveryLineBreakBecomesCrLf) {
  EXPECT_EQ(CrLfBreaks("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(CrLfBreaks("无换行"), "无换行");
}

TEST(DecodeImportTextTest, GbkOfTheProgramsOwnConverterReadsBack) {
  const std::string text = "案例题,患者，男，65岁，慢性咳嗽、咳痰20年\r\n配伍题,“引号”与《书名》";
  TImportText t = DecodeImportText(Utf8ToGbk(text));
  ASSERT_TRUE(t.Ok);
  EXPECT_EQ(t.Encoding, "GBK");
  EXPECT_EQ(t.Text, text);
}

// Texts are shown escaped on a page, so imported HTML becomes the text it
// shows; what only looks like a tag stays.
TEST(HtmlToImportTextTest, TagsGoBreaksStayEntitiesAreDecoded) {
  struct Case {
    const char* Html;
    const char* Text;
    bool HasTags;
  };
  const Case cases[] = {
      {"<p>成人<b>安静时</b>呼吸频率</p>", "成人安静时呼吸频率", true},
      {"第一行<br>第二行<BR/>第三行", "第一行\r\n第二行\r\n第三行", true},
      {"<p>甲</p>\n<p>乙</p>", "甲\r\n乙", true},
      {"<ul><li>一</li><li>二</li></ul>", "一\r\n二", true},
      {"H<sub>2</sub>O 与 x<sup>2</sup>", "H2O 与 x2", true},
      {"<span style=\"color:red\">a &gt; b</span> &amp;&nbsp;c", "a > b & c", true},
      {"&lt;p&gt; 是段落标记", "<p> 是段落标记", false},
      {"&#20320;&#x597D;&ldquo;&unknown;", "你好“&unknown;", false},
      {"<!-- 注释 -->正文<script>alert(1)</script>", "正文", true},
      {"<img src=\"a.png\" alt=\">\">图", "图", true},
      {"a < b 且 c > d", "a < b 且 c > d", false},
      {"<未知>标签", "<未知>标签", false},
      {"x<y>z", "x<y>z", false},
      {"  多个   空格\n换行  ", "多个 空格 换行", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HtmlToImportText(c.Html), c.Text) << c.Html;
    EXPECT_EQ(HasHtmlTags(c.Html), c.HasTags) << c.Html;
  }
}
