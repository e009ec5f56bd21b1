// INI lines as the bank sources and the report export read them, and a text
// changed key by key that keeps everything else as it was.
#include "shell/clsIniText.h"

#include <gtest/gtest.h>

namespace {

TEST(IniText, EachKindOfLine) {
  struct Case {
    const char* line;
    TIniLineKind kind;
    const char* section;
    bool closed;
    const char* after;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"   ", ilkBlank, "", false, "", "", ""},
      {" ; a = b", ilkComment, "", false, "", "", ""},
      {"[Chapter 3]", ilkSection, "Chapter 3", true, "", "", ""},
      {" [ Style 1 ] ; note", ilkSection, "Style 1", true, "; note", "", ""},
      {"[Source 1", ilkSection, "Source 1", false, "", "", ""},
      {"Name = 数据结构 ; 第二章", ilkKey, "", false, "", "Name", "数据结构 ; 第二章"},
      {"Answer==A", ilkKey, "", false, "", "Answer", "=A"},
      {"just text", ilkOther, "", false, "", "", ""},
  };
  for (const Case& c : cases) {
    const TIniLine l = ReadIniLine(c.line);
    EXPECT_EQ(l.Kind, c.kind) << c.line;
    EXPECT_EQ(l.Section, c.section) << c.line;
    EXPECT_EQ(l.Closed, c.closed) << c.line;
    EXPECT_EQ(l.After, c.after) << c.line;
    EXPECT_EQ(l.Key, c.key) << c.line;
    EXPECT_EQ(l.Value, c.value) << c.line;
  }
  EXPECT_EQ(StripIniComment("数据结构 ; 第二章"), "数据结构 ");
  EXPECT_EQ(StripIniComment("a;b"), "a;b");
  EXPECT_EQ(SplitTextLines("\xEF\xBB\xBF"
                           "a\r\nb\rc\n\nd\n"),
            (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST(IniText, WritesKeyByKeyKeepingTheRest) {
  TIniLines ini("; exported\r\n[Report]\r\nCOUNT=1\r\n\r\n[Other]\r\nx=1\r\n");
  ini.Write("report", "Count", "2");          // replaced where it stands, any case
  ini.Write("Report", "Date", "2026-12-13");  // after the section's last line
  ini.Write("New", "k", "v");                 // a new section at the end
  EXPECT_EQ(ini.Text(),
            "; exported\r\n[Report]\r\nCount=2\r\nDate=2026-12-13\r\n\r\n[Other]\r\nx=1\r\n\r\n[New]\r\nk=v\r\n");
}

}  // namespace
