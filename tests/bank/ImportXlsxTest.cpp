// Tests of reading Excel workbooks: cells placed by their references, the
// kinds of cell values, the first worksheet found through the workbook, and
// a workbook of questions imported as its CSV twin would be.
#include "bank/clsImportXlsx.h"

#include <gtest/gtest.h>

#include "bank/ImportTestHelpers.h"
#include "bank/ZipTestHelpers.h"
#include "bank/clsImportCsv.h"
#include "bank/clsImportFormats.h"
#include "support/FixtureBank.h"

namespace {

const std::string Head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string SNs = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const std::string RNs = " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A workbook whose sheets are Sheets (the content of each <sheetData>, the
// first one listed first in the workbook but stored as the last part), with
// the shared strings Shared (the content of <sst>) when not empty.
std::string MakeXlsx(const std::vector<std::string>& Sheets, const std::string& Shared = "") {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string sheets, rels;
  TZipMembers m = {{"_rels/.rels", Head +
                                       "<Relationships "
                                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"" +
                                       rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"}};
  for (size_t i = 0; i < Sheets.size(); ++i) {
    const std::string n = std::to_string(Sheets.size() - i);  // sheet3.xml holds the first
    sheets += "<sheet name=\"表" + std::to_string(i + 1) + "\" sheetId=\"" + n + "\" r:id=\"rS" + n + "\"/>";
    rels +=
        "<Relationship Id=\"rS" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    m.push_back({"xl/worksheets/sheet" + n + ".xml",
                 Head + "<worksheet" + SNs + "><sheetData>" + Sheets[i] + "</sheetData></worksheet>"});
  }
  if (!Shared.empty()) {
    rels += "<Relationship Id=\"rSst\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    m.push_back({"xl/sharedStrings.xml", Head + "<sst" + SNs + ">" + Shared + "</sst>"});
  }
  m.push_back({"xl/workbook.xml", Head + "<workbook" + SNs + RNs + "><sheets>" + sheets + "</sheets></workbook>"});
  m.push_back({"xl/_rels/workbook.xml.rels",
               Head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels +
                   "</Relationships>"});
  return MakeZip(m);
}

// Records as "LINE: a|b|c".
std::vector<std::string> Describe(const std::vector<TCsvRecord>& Rows) {
  std::vector<std::string> out;
  for (const TCsvRecord& r : Rows) {
    std::string line = std::to_string(r.Line) + ":";
    for (size_t i = 0; i < r.Fields.size(); ++i) line += (i ? "|" : " ") + r.Fields[i];
    out.push_back(line);
  }
  return out;
}

}  // namespace

TEST(ImportXlsxTest, CellsKeepTheirRowsAndColumns) {
  const std::string shared =
      "<si><t>题型</t></si>"
      "<si><r><t>粗</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">体 文本</t></r></si>"
      "<si><t>汉字</t><rPh sb=\"0\" eb=\"1\"><t>かんじ</t></rPh></si>"
      "<si><t>第一行_x000D_\n第二行</t></si>";
  const std::string first =
      // Row 2: shared, rich, phonetic and escaped strings with a gap at B.
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"D2\" t=\"s\"><v>2</v></c>"
      "<c r=\"E2\" t=\"s\"><v>3</v></c></row>"
      // Row 5: numbers as written or as Excel shows them, booleans, errors,
      // formulas' results, inline strings, an empty cell.
      "<row r=\"5\"><c r=\"A5\"><v>42</v></c><c r=\"B5\"><v>0.30000000000000004</v></c><c r=\"C5\"><v>1E-3</v></c>"
      "<c r=\"D5\" t=\"b\"><v>1</v></c><c r=\"E5\" t=\"b\"><v>0</v></c><c r=\"F5\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"G5\" t=\"str\"><f>A1&amp;\"x\"</f><v>题x</v></c><c r=\"H5\" t=\"inlineStr\"><is><t>内联</t></is></c>"
      "<c r=\"I5\" s=\"3\"/></row>"
      // Cells and rows without references follow the ones before.
      "<row><c><v>1</v></c><c><v>2</v></c><c r=\"E6\"><v>5</v></c><c><v>6</v></c></row>"
      // A row with cells but no text is left out.
      "<row r=\"8\"><c r=\"A8\" s=\"1\"/><c r=\"B8\" t=\"s\"><v>9</v></c></row>"
      "<row r=\"9\"><c r=\"AB9\"><v>28</v></c></row>";
  TBankFaults faults;
  const std::vector<TCsvRecord> rows =
      ReadXlsxRows(MakeXlsx({first, "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"}, shared), "题.xlsx", faults);
  std::vector<std::string> want = {"2: 题型||粗体 文本|汉字|第一行\r\n第二行",
                                   "5: 42|0.3|1E-3|TRUE|FALSE|#N/A|题x|内联", "6: 1|2|||5|6",
                                   "9: " + std::string(27, '|') + "28"};
  EXPECT_EQ(Describe(rows), want);
  EXPECT_EQ(FormatFaults(faults),
            std::vector<std::string>{"题.xlsx:8: 单元格B8引用的共享文本（9）不存在，按空单元格读取。"});
}

TEST(ImportXlsxTest, WhatIsNoWorkbookIsOneFault) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    const char* Fault;
  } cases[] = {
      {"a CSV file", "题型,科目\n", "题.xlsx: 不是有效的Excel文件：它不是Excel保存的.xlsx格式"},
      {"a Word file", MakeDocx("<w:p/>"), "题.xlsx: 不是有效的Excel文件：其中没有工作簿（xl/workbook.xml）。"},
      {"a workbook without sheets", MakeXlsx({}), "题.xlsx: 不是有效的Excel文件：其中没有工作表。"},
  };
  for (const auto& c : cases) {
    TBankFaults faults;
    EXPECT_TRUE(ReadXlsxRows(c.Bytes, "题.xlsx", faults).empty()) << c.Name;
    ASSERT_EQ(faults.size(), 1u) << c.Name;
    EXPECT_EQ(FormatBankFault(faults[0]).rfind(c.Fault, 0), 0u) << c.Name << ": " << FormatBankFault(faults[0]);
  }
  TBankFaults faults;
  EXPECT_TRUE(ReadXlsxRows(MakeXlsx({"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c><c r=\"A0\"><v>1</v></c></row>"}),
                           "题.xlsx", faults)
                  .empty());
  EXPECT_EQ(FormatFaults(faults), (std::vector<std::string>{"题.xlsx:1: 单元格位置“XFE1”无法识别，这个单元格已略过。",
                                                            "题.xlsx:1: 单元格位置“A0”无法识别，这个单元格已略过。"}));
}

TEST(ImportXlsxTest, AWorkbookOfQuestionsImportsAsItsCsvTwin) {
  auto s = [](const char* Ref, const std::string& Text) {
    return "<c r=\"" + std::string(Ref) + "\" t=\"inlineStr\"><is><t>" + Text + "</t></is></c>";
  };
  // The header on row 2 below an empty row; a question on row 4, a faulty
  // one on row 6.
  const std::string sheet = "<row r=\"1\"/><row r=\"2\">" + s("A2", "题型") + s("B2", "科目") + s("C2", "章节") +
                            s("D2", "题干") + s("E2", "选项A") + s("F2", "选项B") + s("G2", "答案") +
                            "</row><row r=\"4\">" + s("A4", "单选题") + s("B4", "内科") + s("C4", "呼吸") +
                            s("D4", "哪项") + s("E4", "甲") + s("F4", "乙") + s("G4", "B") + "</row><row r=\"6\">" +
                            s("A6", "单选题") + s("B6", "内科") + s("C6", "呼吸") + s("D6", "又一") + s("E6", "甲") +
                            s("G6", "C") + "</row>";
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path(), {{"题.xlsx", MakeXlsx({sheet})}, {"坏.xlsx", "not a workbook"}});
  TImportSet set;
  ReadImportFiles("xlsx", {dir.Path() + "题.xlsx", dir.Path() + "坏.xlsx"}, {}, set);
  EXPECT_EQ(DescribeImports(set), std::vector<std::string>{"单选题 内科/呼吸 Q:哪项 A:甲 B:乙 =B"});
  // The faults of the row name its row number; the file that is no
  // workbook is one fault.
  const std::vector<std::string> faults = FormatFaults(set.Faults);
  ASSERT_GE(faults.size(), 2u);
  for (size_t i = 0; i + 1 < faults.size(); ++i)
    EXPECT_EQ(faults[i].rfind(dir.Path() + "题.xlsx:6: ", 0), 0u) << faults[i];
  EXPECT_EQ(faults.back().rfind(dir.Path() + "坏.xlsx: 不是有效的Excel文件：它不是Excel保存的", 0), 0u)
      << faults.back();
  EXPECT_EQ(set.Rejected, 1);
}
