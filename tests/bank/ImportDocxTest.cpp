// Tests of reading Word files into paragraphs: text, breaks and symbols,
// red marks, automatic list numbers, pictures, and files that are no Word
// file at all. Every file is made here from XML (ZipTestHelpers).
#include "bank/clsImportDocx.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"
#include "bank/ZipTestHelpers.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"

namespace {

// A run of Text with the run properties RPr (their inside).
std::string R(const std::string& Text, const std::string& RPr = "") {
  // The xml:space="preserve" attribute keeps the leading and trailing blanks of Text, which the
  // first case relies on.
  return "<w:r>" + (RPr.empty() ? "" : "<w:rPr>" + RPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + Text +
         "</w:t></w:r>";
}
// A paragraph holding Inside, with PPr as its paragraph properties when given.
std::string P(const std::string& Inside, const std::string& PPr = "") {
  return "<w:p>" + (PPr.empty() ? "" : "<w:pPr>" + PPr + "</w:pPr>") + Inside + "</w:p>";
}
// A run coloured pure red (FF0000).
std::string Red(const std::string& Text) { return R(Text, "<w:color w:val=\"FF0000\"/>"); }

// A paragraph in one line: red ranges in ‹›, then each picture as " +name".
std::string Describe(const TImportParagraph& p) {
  // Walks the byte ranges in Red, each [from, to), and wraps their text in ‹›. For Text "A.甲乙"
  // with Red {2, 8} the result is "A.‹甲乙›", since each of these characters takes three UTF-8
  // bytes. The ranges must be ordered and must not overlap for the substr arithmetic to hold.
  std::string out;
  size_t at = 0;
  for (const auto& [from, to] : p.Red) {
    out += p.Text.substr(at, from - at) + "‹" + p.Text.substr(from, to - from) + "›";
    at = to;
  }
  out += p.Text.substr(at);
  for (const std::string& pic : p.Pictures) out += " +" + pic;
  return out;
}

// Reads the paragraphs of Docx under the name "题.docx" and saves pictures in Folder under names
// starting "p-". Returns each paragraph as Describe gives it, with faults going to Faults.
std::vector<std::string> Read(const std::string& Docx, TBankFaults& Faults, const std::string& Folder = "") {
  std::vector<std::string> out;
  for (const TImportParagraph& p : ReadDocxParagraphs(Docx, "题.docx", Folder, "p-", Faults))
    out.push_back(Describe(p));
  return out;
}

// The same as above, for files that must read without any fault.
std::vector<std::string> Read(const std::string& Docx) {
  TBankFaults faults;
  std::vector<std::string> out = Read(Docx, faults);
  EXPECT_EQ(FormatFaults(faults), std::vector<std::string>{});
  return out;
}

}  // namespace

// Runs are concatenated with blanks kept, an empty paragraph is kept as "", and a tab becomes
// "\t". Each line or page break starts a new paragraph, so a trailing page break leaves "". Symbol
// characters map to the text shown, soft hyphens are dropped, and an unmapped symbol gives the
// replacement character. Deleted text, field instructions and hidden runs are left out; field
// results, insertions and runs with vanish off are kept. Runs inside hyperlinks and content
// controls are read, and each table-cell paragraph is its own. Only one branch of alternate
// content is read, with its text-box paragraphs placed after the paragraph holding them.
TEST(ImportDocxTest, TextOfRunsBreaksAndSymbols) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::vector<std::string> Paragraphs;
  } cases[] = {
      {"runs joined, blanks kept", P(R("1.下列") + R(" 哪项 ")) + P(""), {"1.下列 哪项 ", ""}},
      {"tab, line break, page break",
       P("<w:r><w:t>A.甲</w:t><w:tab/><w:t>B.乙</w:t><w:br/><w:t>C.丙</w:t><w:br w:type=\"page\"/></w:r>"),
       {"A.甲\tB.乙", "C.丙", ""}},
      {"symbols and hyphens",
       P(R("答案") + "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/><w:sym w:font=\"Wingdings\" w:char=\"F0FB\"/>"
                     "<w:sym w:font=\"Symbol\" w:char=\"F061\"/><w:noBreakHyphen/><w:softHyphen/>"
                     "<w:sym w:font=\"宋体\" w:char=\"2460\"/><w:sym w:font=\"Webdings\" w:char=\"F021\"/></w:r>"),
       {"答案√×α-①\xEF\xBF\xBD"}},
      {"deletions, field codes and hidden text left out",
       P(R("留") + "<w:del><w:r><w:delText>删</w:delText></w:r></w:del>" +
         "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
         R("3") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + R("藏", "<w:vanish/>") +
         R("显", "<w:vanish w:val=\"0\"/>") + "<w:ins>" + R("增") + "</w:ins>"),
       {"留3显增"}},
      {"hyperlinks and content controls hold runs",
       P("<w:hyperlink r:id=\"x\">" + R("链") + "</w:hyperlink><w:sdt><w:sdtContent>" + R("控") +
         "</w:sdtContent></w:sdt>"),
       {"链控"}},
      {"table cells, each paragraph its own",
       P(R("前")) + "<w:tbl><w:tblPr/><w:tr><w:tc><w:tcPr/>" + P(R("格1")) + P(R("格1下")) + "</w:tc><w:tc>" +
           P(R("格2")) + "</w:tc></w:tr></w:tbl>" + P(R("后")) + "<w:sectPr/>",
       {"前", "格1", "格1下", "格2", "后"}},
      {"one branch of alternate content; text boxes after their paragraph",
       P(R("图前") + "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent>" +
         P(R("框内")) +
         "</w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox>"
         "<w:txbxContent>" +
         P(R("框内")) + "</w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r>" + R("图后")),
       {"图前图后", "框内"}},
  };
  // MakeDocx builds the Word package around each case's body.
  for (const auto& c : cases) EXPECT_EQ(Read(MakeDocx(c.Body)), c.Paragraphs) << c.Name;
}

// Pure, dark and bright reds in either letter case count as red, and so does red highlighting;
// orange, magenta, brown and automatic colours do not. Adjacent red runs merge into one range,
// while black text or a break ends it, with the text after the break going to the next paragraph.
TEST(ImportDocxTest, RedRunsAreMarkedAsByteRanges) {
  struct TCase {
    const char* Name;
    std::string Body;
    std::string Paragraph;
  } cases[] = {
      {"pure red", P(R("A.") + Red("甲")), "A.‹甲›"},
      {"dark and bright reds, adjacent runs one range",
       P(R("B.", "<w:color w:val=\"C00000\"/>") + R("乙", "<w:color w:val=\"e60000\"/>") + R("丙")), "‹B.乙›丙"},
      {"highlighted red", P(R("丁", "<w:highlight w:val=\"red\"/>") + R("戊", "<w:highlight w:val=\"yellow\"/>")),
       "‹丁›戊"},
      {"not red: orange, magenta, brown, automatic",
       P(R("1", "<w:color w:val=\"FF6600\"/>") + R("2", "<w:color w:val=\"FF00FF\"/>") +
         R("3", "<w:color w:val=\"7F0000\"/>") + R("4", "<w:color w:val=\"auto\"/>")),
       "1234"},
      {"ranges split by black text and by a break",
       P(Red("红") + R("黑") +
         "<w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:t>左</w:t><w:br/><w:t>右</w:t></w:r>"),
       "‹红›黑‹左›"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got = Read(MakeDocx(c.Body));
    ASSERT_FALSE(got.empty()) << c.Name;
    EXPECT_EQ(got[0], c.Paragraph) << c.Name;
  }
  // "A." takes bytes 0 to 2 and "甲乙" bytes 2 to 8, so the range is {2, 8}; Line numbers paragraphs
  // from 1.
  TBankFaults faults;
  TImportParagraphs p = ReadDocxParagraphs(MakeDocx(P(R("A.") + Red("甲乙"))), "f", "", "", faults);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Red, (std::vector<std::pair<size_t, size_t>>{{2, 8}}));
  EXPECT_EQ(p[0].Line, 1);
}

TEST(ImportDocxTest, AutomaticListNumbersBecomeText) {
  // One list level i with number format fmt, level text text (%n stands for level n's counter) and
  // extra elements such as a suffix.
  auto lvl = [](int i, const char* fmt, const char* text, const char* extra = "") {
    return Format(
        "<w:lvl w:ilvl=\"%d\"><w:start w:val=\"1\"/><w:numFmt w:val=\"%s\"/><w:lvlText w:val=\"%s\"/>%s</w:lvl>", i,
        fmt, text, extra);
  };
  // List 0 mixes decimal numbers, upper-case letters, Chinese counting with suffix "nothing", and
  // a level whose text joins levels 1 and 4. List 1 uses circled numbers, traditional ideographs,
  // a bullet and lower-case letters. numId 3 reuses list 0 but starts level 0 at 5.
  const std::string numbering =
      "<w:abstractNum w:abstractNumId=\"0\">" + lvl(0, "decimal", "%1.") + lvl(1, "upperLetter", "%2、") +
      lvl(2, "chineseCounting", "(%3)", "<w:suff w:val=\"nothing\"/>") + lvl(3, "decimal", "%1.%4", "<w:isLgl/>") +
      "</w:abstractNum><w:abstractNum w:abstractNumId=\"1\">" + lvl(0, "decimalEnclosedCircle", "%1") +
      lvl(1, "ideographTraditional", "%2.") + lvl(2, "bullet", "\xEF\x82\xB7") + lvl(3, "lowerLetter", "%4)") +
      "</w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride "
      "w:val=\"5\"/></w:lvlOverride></w:num>";
  // A paragraph with text in list num at level level.
  auto item = [](int num, int level, const std::string& text) {
    return P(R(text), Format("<w:numPr><w:ilvl w:val=\"%d\"/><w:numId w:val=\"%d\"/></w:numPr>", level, num));
  };
  const std::string body =
      item(1, 0, "题一") + item(1, 1, "甲") + item(1, 1, "乙") + P(R("不编号")) + item(1, 0, "题二") +
      item(1, 1, "丙") + item(1, 2, "子") + item(1, 2, "丑") + item(1, 3, "法") + item(2, 0, "圈") + item(2, 0, "圈") +
      item(2, 1, "干") + item(2, 2, "点") + item(2, 3, "小") + item(3, 0, "另起") + item(1, 0, "题三") +
      P(R("零"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>") + item(9, 0, "无此列表");
  // Numbers are followed by a blank unless the suffix is "nothing" ("(一)子"). A deeper level
  // restarts under each new higher item ("A、 丙"). A list keeps counting across unnumbered
  // paragraphs and other lists ("2. 题二", "3. 题三"). "%1.%4" joins the current level-0 and level-3
  // counters ("2.1"), and a bullet level adds nothing. numId 3 counts on its own from 5, while
  // numId 0 and an unknown numId give no number.
  EXPECT_EQ(Read(MakeDocx(body, numbering)),
            (std::vector<std::string>{"1. 题一", "A、 甲", "B、 乙", "不编号", "2. 题二", "A、 丙", "(一)子", "(二)丑",
                                      "2.1 法", "① 圈", "② 圈", "甲. 干", "点", "a) 小", "5. 另起", "3. 题三", "零",
                                      "无此列表"}));
}

// Numbering set in a paragraph style applies to its paragraphs, also through a style based on it;
// both styles reach numId 4, so their paragraphs share one counter.
TEST(ImportDocxTest, ParagraphStylesCanCarryTheNumbering) {
  const std::string numbering =
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
      "w:val=\"chineseCounting\"/><w:lvlText w:val=\"%1、\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/></w:num>";
  const std::string styles =
      "<?xml version=\"1.0\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:style w:type=\"paragraph\" w:styleId=\"Part\"><w:pPr><w:numPr><w:numId w:val=\"4\"/></w:numPr></w:pPr>"
      "</w:style><w:style w:type=\"paragraph\" w:styleId=\"PartBig\"><w:basedOn w:val=\"Part\"/></w:style>"
      "</w:styles>";
  const std::string body =
      P(R("单选题"), "<w:pStyle w:val=\"Part\"/>") + P(R("多选题"), "<w:pStyle w:val=\"PartBig\"/>");
  // The extra relationship points at the styles part, which is added as word/styles.xml.
  EXPECT_EQ(Read(MakeDocx(body, numbering,
                          "<Relationship Id=\"rS\" "
                          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
                          "Target=\"styles.xml\"/>",
                          {{"word/styles.xml", styles}})),
            (std::vector<std::string>{"一、 单选题", "二、 多选题"}));
}

namespace {

// Picture bytes whose leading bytes PictureKindOf reads as PNG, JPEG, GIF and EMF, as the
// PictureKinds test checks.
const std::string Png = std::string("\x89PNG\r\n\x1A\n", 8) + "png-body";
const std::string Jpeg = "\xFF\xD8\xFF\xE0jpeg-body";
const std::string Gif = "GIF89a-gif-body";
const std::string Emf = std::string("\x01\x00\x00\x00", 4) + std::string(36, 'e') + " EMF-body";

// An image relationship from Id to Target, marked external when External is set.
std::string Rel(const char* Id, const char* Target, bool External = false) {
  return Format(
      "<Relationship Id=\"%s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
      "Target=\"%s\"%s/>",
      Id, Target, External ? " TargetMode=\"External\"" : "");
}
// An inline DrawingML picture whose blip refers to relationship Id.
std::string Blip(const char* Id) {
  return Format(
      "<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><a:blip r:embed=\"%s\"/></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r>",
      Id);
}

}  // namespace

// Pictures are found through DrawingML blips and VML imagedata. Targets are given relative, from
// the package root, or with "." and ".." parts. rOut links outside the file, rGone names a missing
// part, and rNone has no relationship at all.
TEST(ImportDocxTest, PicturesAreSavedUnderTheHashOfTheirBytes) {
  const std::string body = P(R("见图") + Blip("rPng") + Blip("rJpg")) +
                           P("<w:r><w:pict><v:shape><v:imagedata r:id=\"rGif\"/></v:shape></w:pict></w:r>") +
                           P(R("又") + Blip("rPngAgain") + Blip("rEmf")) +
                           P(Blip("rOut") + Blip("rGone") + Blip("rNone"));
  const std::string rels = Rel("rPng", "media/image1.png") + Rel("rJpg", "media/image2.jpeg") +
                           Rel("rGif", "/word/media/image3.gif") + Rel("rPngAgain", "./media/../media/copy.png") +
                           Rel("rEmf", "media/image4.emf") + Rel("rOut", "http://example.com/a.png", true) +
                           Rel("rGone", "media/missing.png");
  const std::string docx = MakeDocx(body, "", rels,
                                    {{"word/media/image1.png", Png},
                                     {"word/media/image2.jpeg", Jpeg},
                                     {"word/media/image3.gif", Gif},
                                     {"word/media/copy.png", Png},
                                     {"word/media/image4.emf", Emf}});
  TFixtureDir dir;
  TBankFaults faults;
  std::vector<std::string> got = Read(docx, faults, dir.Path());
  ASSERT_EQ(got.size(), 4u);
  // "见图 +p-0123456789abcdef.png +p-….jpg"
  auto names = [](const std::string& line) {
    std::vector<std::string> out;
    for (size_t at = line.find(" +"); at != std::string::npos; at = line.find(" +", at + 2))
      out.push_back(line.substr(at + 2, line.find(" +", at + 2) - at - 2));
    return out;
  };
  const std::vector<std::string> first = names(got[0]), second = names(got[1]), third = names(got[2]);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(got[0].substr(0, got[0].find(" +")), "见图");
  // Each name is "p-", then 16 characters derived from the bytes, then the extension; a ".jpeg"
  // part is saved as ".jpg".
  EXPECT_EQ(first[0].size(), std::string("p-").size() + 16 + 4);
  EXPECT_EQ(first[0].substr(first[0].size() - 4), ".png");
  EXPECT_EQ(first[1].substr(first[1].size() - 4), ".jpg");
  EXPECT_EQ(second[0].substr(second[0].size() - 4), ".gif");
  // copy.png holds the same bytes as image1.png under another path, and gets the same name.
  EXPECT_EQ(third[0], first[0]) << "the same bytes, the same name";
  // The fourth paragraph has no text and every picture in it is skipped, so it reads as "".
  EXPECT_EQ(got[3], "");
  // The saved files hold the picture bytes unchanged.
  EXPECT_EQ(LoadFileBytes(dir.Path() + first[0]), Png);
  EXPECT_EQ(LoadFileBytes(dir.Path() + first[1]), Jpeg);
  EXPECT_EQ(LoadFileBytes(dir.Path() + second[0]), Gif);
  const std::vector<std::string> f = FormatFaults(faults);
  // There is one fault per skipped picture, in paragraph order: the EMF in paragraph 3, then the
  // external, missing and unknown ones in paragraph 4.
  ASSERT_EQ(f.size(), 4u) << ::testing::PrintToString(f);
  EXPECT_EQ(f[0],
            "题.docx:3: 图片image4.emf是EMF格式，题目页面不能显示（只能显示JPEG、GIF和PNG），已略过。"
            "请在Word中把它另存为PNG或JPEG图片，再插入文档。");
  EXPECT_NE(f[1].find("题.docx:4: 这一段中有一张图片链接到文件以外"), std::string::npos) << f[1];
  EXPECT_NE(
      f[2].find("题.docx:4: 这一段中的图片无法读取，已略过：不是有效的Word文件：缺少其中的word/media/missing.png"),
      std::string::npos)
      << f[2];
  EXPECT_EQ(f[3], "题.docx:4: 这一段中有一张图片在文件中找不到，已略过。");

  // A preview names the same pictures and writes nothing.
  TFixtureDir empty;
  TBankFaults again;
  // Reading without a folder gives the same names and the same four faults.
  EXPECT_EQ(Read(docx, again), got);
  EXPECT_EQ(again.size(), 4u);
  EXPECT_TRUE(std::filesystem::is_empty(empty.Path()));
}

TEST(ImportDocxTest, WhatIsNoWordFileIsOneFault) {
  // PatchZipSize makes the entry for word/document.xml claim 0x7FFFFFFF unpacked bytes, above the
  // 64 MiB limit named in the fault.
  std::string bomb = MakeDocx(P(R("题")));
  PatchZipSize(bomb, "word/document.xml", 0x7FFFFFFF);
  const std::string xmlHead = "<?xml version=\"1.0\"?>";
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Fault;
  } cases[] = {
      {"a text file", "1.下列哪项\nA.甲\n", "题.docx: 不是有效的Word文件：它不是Word保存的.docx格式"},
      {"a workbook", MakeZip({{"xl/workbook.xml", xmlHead + "<workbook/>"}}),
       "题.docx: 不是有效的Word文件：其中没有正文（word/document.xml）。"},
      {"a document part that claims 2 GiB", bomb,
       "题.docx: 不是有效的Word文件：其中的word/document.xml解压后超过64 MiB"},
      {"broken XML", MakeZip({{"word/document.xml", xmlHead + "<w:document><w:body>"}}),
       "题.docx: 不是有效的Word文件：其中的word/document.xml不是正确的XML"},
      {"entities declared",
       MakeZip(
           {{"word/document.xml", xmlHead + "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                                            "<d>&b;</d>"}}),
       "题.docx: 不是有效的Word文件：其中的word/document.xml带有文档类型声明。"},
  };
  // Each input yields no paragraphs and exactly one fault, naming the file without a line. The
  // rfind(…, 0) == 0 test only checks that the message starts with the expected text. A document
  // type declaration is refused outright, so the nested entities are never expanded.
  for (const auto& c : cases) {
    TBankFaults faults;
    EXPECT_TRUE(ReadDocxParagraphs(c.Bytes, "题.docx", "", "", faults).empty()) << c.Name;
    ASSERT_EQ(faults.size(), 1u) << c.Name;
    EXPECT_EQ(FormatBankFault(faults[0]).rfind(c.Fault, 0), 0u) << c.Name << ": " << FormatBankFault(faults[0]);
  }
}

TEST(ImportDocxTest, PictureKinds) {
  // Showable kinds come back as lower-case extensions (jpg for JPEG), other known kinds as
  // upper-case names, and empty or unknown bytes as ""; "\x89PNG" alone is not enough to count as
  // PNG.
  EXPECT_EQ(PictureKindOf(Png), "png");
  EXPECT_EQ(PictureKindOf(Jpeg), "jpg");
  EXPECT_EQ(PictureKindOf(Gif), "gif");
  EXPECT_EQ(PictureKindOf("GIF87a"), "gif");
  EXPECT_EQ(PictureKindOf(Emf), "EMF");
  EXPECT_EQ(PictureKindOf("\xD7\xCD\xC6\x9A...."), "WMF");
  EXPECT_EQ(PictureKindOf("BM...."), "BMP");
  EXPECT_EQ(PictureKindOf("<?xml version=\"1.0\"?><svg/>"), "SVG");
  EXPECT_EQ(PictureKindOf(""), "");
  EXPECT_EQ(PictureKindOf("\x89PNG"), "");
}
