// clsImportXlsx: a worksheet's cells placed in rows and columns.
#include "bank/clsImportXlsx.h"

#include <cmath>
#include <cstdlib>

#include "bank/clsOfficeXml.h"
#include "shell/prg.h"

namespace {

// S is the transitional SpreadsheetML namespace; IsOfficeElement and OfficeAttr also accept its
// strict twin, so every element and attribute lookup in this file passes S alone.
constexpr const char* S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Counts field slots allotted, gaps included, not only cells with text: a single cell at column
// XFD gives its row 16,384 slots.
constexpr size_t MaxCells = 2000000;
constexpr int MaxColumns = 16384;  // XFD, as in Excel
constexpr int MaxRows = 1048576;

// Excel writes characters XML cannot hold as "_xHHHH_" ("_x000D_" for CR),
// and a literal "_x" as "_x005F_x".
std::string Unescape(const std::string& Text) {
  // Without "_x" there is nothing to decode, so the text comes back as it is, without a
  // byte-by-byte copy.
  if (Text.find("_x") == std::string::npos) return Text;
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    // An escape needs "_x", four hex digits and "_", seven characters in all; anything else is
    // copied byte by byte, so "_x12_" stays as written.
    if (Text.compare(i, 2, "_x") == 0 && i + 7 <= Text.size() && Text[i + 6] == '_' &&
        Text.substr(i + 2, 4).find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      // Four hex digits stay below 0x10000, so one to three UTF-8 bytes suffice: "_x00E9_" gives
      // 0xE9, written as 0xC3 0xA9.
      const unsigned c = static_cast<unsigned>(std::stoul(Text.substr(i + 2, 4), nullptr, 16));
      if (c == 0) {
        // A NUL has no place in a question's text.
      } else if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
      // Skips the six characters after the underscore; the loop's increment takes the seventh.
      // "_x005F_x" becomes "_" and then the plain "x", that is "_x".
      i += 6;
    } else {
      out += Text[i];
    }
  }
  return out;
}

// The text of a string item (<si>, <is>): its own <t>, or its runs' <t>
// joined; phonetic guides (<rPh>) are not part of it.
std::string StringItem(const xmlNode* Item) {
  std::string out;
  // A null Item, such as an inlineStr cell without <is>, gives "".
  for (const xmlNode* c = Item ? Item->children : nullptr; c; c = c->next) {
    if (IsOfficeElement(c, S, "t")) {
      out += OfficeText(c);
    } else if (IsOfficeElement(c, S, "r")) {
      for (const xmlNode* t = c->children; t; t = t->next)
        if (IsOfficeElement(t, S, "t")) out += OfficeText(t);
    }
  }
  // Escapes are decoded once, on the joined text of all runs.
  return Unescape(out);
}

// The first child element of Node with local name Local in the spreadsheet namespace; a null Node
// or no match gives null, so calls chain, as Child(Child(root, "sheets"), "sheet").
const xmlNode* Child(const xmlNode* Node, const char* Local) {
  for (const xmlNode* c = Node ? Node->children : nullptr; c; c = c->next)
    if (IsOfficeElement(c, S, Local)) return c;
  return nullptr;
}

// A number as Excel shows it: a stored double such as 0.30000000000000004
// with 15 significant digits; other texts as they are.
std::string NumberText(const std::string& V) {
  // Only texts made of digits, point, exponent letters and signs are looked at; "#N/A" or "" come
  // back unchanged.
  if (V.empty() || V.find_first_not_of("0123456789.eE+-") != std::string::npos) return V;
  char* end = nullptr;
  const double d = std::strtod(V.c_str(), &end);
  // strtod must take the whole text and give a finite value: "1e999" overflows to infinity and is
  // kept as written.
  if (*end != '\0' || !std::isfinite(d)) return V;
  // Counts the mantissa's digits, leading zeros included: "0.30000000000000004" has 18, so it is
  // printed with "%.15g" as "0.3"; "12.5" has 3 and is kept.
  size_t digits = 0;
  for (char c : V.substr(0, V.find_first_of("eE")))
    if (c >= '0' && c <= '9') ++digits;
  return digits > 15 ? Format("%.15g", d) : V;
}

// "C5" → column 2 and row 5; false when Ref is no cell reference.
bool ParseRef(const std::string& Ref, int& Column, int& Row) {
  size_t i = 0;
  int col = 0;
  while (i < Ref.size() && i < 3 && Ref[i] >= 'A' && Ref[i] <= 'Z') col = col * 26 + (Ref[i++] - 'A' + 1);
  if (i == 0 || col > MaxColumns) return false;
  const std::string digits = Ref.substr(i);
  // At most seven digits, so stoi cannot overflow; the row must then lie in 1…1048576.
  if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const int row = std::stoi(digits);
  if (row < 1 || row > MaxRows) return false;
  // Column zero-based, row one-based: "C5" gives 2 and 5. Column and Row stay untouched on every
  // failed return.
  Column = col - 1;
  Row = row;
  return true;
}

// Finds the workbook part, takes its first sheet through the workbook's relationships, loads the
// shared-string table, then walks the sheet's rows. Damage throws EZipFault; smaller problems go
// to Faults and reading goes on.
std::vector<TCsvRecord> ReadSheet(const TZipArchive& Zip, const std::string& File, TBankFaults& Faults) {
  const std::string workbook = OfficeMainPart(Zip, "xl/workbook.xml", "Excel");
  if (!Zip.Has(workbook)) throw EZipFault("不是有效的Excel文件：其中没有工作簿（" + workbook + "）。");
  TXmlDocPtr book = ReadOfficeXml(Zip, workbook, "Excel");
  const std::map<std::string, std::string> rels = ReadOfficeRels(Zip, workbook, "Excel");
  const xmlNode* first = nullptr;
  // Only the first <sheet> inside <sheets>, in document order, is read; its r:id attribute names
  // the worksheet part through the workbook's relationships.
  for (const xmlNode* s = Child(Child(xmlDocGetRootElement(book.get()), "sheets"), "sheet"); s && !first; s = s->next)
    if (IsOfficeElement(s, S, "sheet")) first = s;
  std::string sheetPart;
  if (first) {
    auto rel = rels.find(OfficeAttr(first, OfficeRelNs, "id"));
    if (rel != rels.end()) sheetPart = rel->second;
  }
  // An unknown id, an external target (kept as "") or a missing member all count as no worksheet.
  if (sheetPart.empty() || !Zip.Has(sheetPart)) throw EZipFault("不是有效的Excel文件：其中没有工作表。");

  std::vector<std::string> shared;
  std::string sharedPart = "xl/sharedStrings.xml";
  // Any relationship target ending in "sharedStrings.xml" replaces the default path; the map
  // iterates by id, so the last such id wins. With no such part the table stays empty and every
  // "s" cell faults.
  for (const auto& [id, target] : rels)
    if (target.size() >= 17 && target.compare(target.size() - 17, 17, "sharedStrings.xml") == 0) sharedPart = target;
  if (Zip.Has(sharedPart)) {
    TXmlDocPtr doc = ReadOfficeXml(Zip, sharedPart, "Excel");
    for (const xmlNode* si = xmlDocGetRootElement(doc.get())->children; si; si = si->next)
      if (IsOfficeElement(si, S, "si")) shared.push_back(StringItem(si));
  }

  TXmlDocPtr sheet = ReadOfficeXml(Zip, sheetPart, "Excel");
  std::vector<TCsvRecord> rows;
  size_t cells = 0;
  int lastRow = 0;
  for (const xmlNode* r = Child(Child(xmlDocGetRootElement(sheet.get()), "sheetData"), "row"); r; r = r->next) {
    if (!IsOfficeElement(r, S, "row")) continue;
    // A row without its number follows the one before.
    const std::string number = OfficeAttr(r, S, "r");
    // A row without r follows the previous one: after row 7 it is row 8.
    int rowNumber = lastRow + 1;
    if (!number.empty()) {
      int col = 0;
      // The "A" prefix lets ParseRef check the row number alone: "12" is read as "A12"; "0", "x"
      // or anything over 1048576 fail.
      if (!ParseRef("A" + number, col, rowNumber)) {
        // The row's own number is unknown, so the fault is placed at lastRow + 1, and lastRow
        // stays as it was.
        Faults.push_back({File, lastRow + 1, "", "行号“" + number + "”无法识别，这一行已略过。"});
        continue;
      }
    }
    lastRow = rowNumber;
    TCsvRecord record;
    record.Line = rowNumber;
    // Starts at -1 so a first cell without r lands in column 0; each cell without r goes one right
    // of the cell before it.
    int column = -1;
    for (const xmlNode* c = r->children; c; c = c->next) {
      if (!IsOfficeElement(c, S, "c")) continue;
      const std::string ref = OfficeAttr(c, S, "r");
      if (ref.empty()) {
        ++column;
      } else {
        int refRow = 0;
        // A cell whose reference names another row is skipped, though ParseRef has already moved
        // column to that reference's column.
        if (!ParseRef(ref, column, refRow) || refRow != rowNumber) {
          Faults.push_back({File, rowNumber, "", "单元格位置“" + ref + "”无法识别，这个单元格已略过。"});
          continue;
        }
      }
      // ParseRef caps referenced columns, but a run of cells without r can step past the last
      // column.
      if (column >= MaxColumns) continue;
      const std::string type = OfficeAttr(c, S, "t");
      const std::string v = OfficeText(Child(c, "v"));
      std::string text;
      if (type == "s") {
        const int index =
            v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos ? -1 : std::stoi(v);
        if (index < 0 || index >= static_cast<int>(shared.size())) {
          Faults.push_back(
              {File, rowNumber, "", "单元格" + ref + "引用的共享文本（" + v + "）不存在，按空单元格读取。"});
          continue;
        }
        text = shared[static_cast<size_t>(index)];
      } else if (type == "inlineStr") {
        text = StringItem(Child(c, "is"));
      } else if (type == "b") {
        // "1" and "0" become TRUE and FALSE; any other value is kept as written.
        text = v == "1" ? "TRUE" : v == "0" ? "FALSE" : v;
      } else if (type == "str" || type == "e" || type == "d") {
        text = Unescape(v);
      } else {
        // Numbers and cells without t, formula results included, come from <v>.
        text = NumberText(v);
      }
      // An empty cell neither widens the row nor counts toward MaxCells.
      if (text.empty()) continue;
      if (static_cast<size_t>(column) >= record.Fields.size()) {
        // The count grows by the slots the resize adds, gaps included, and is checked before the
        // resize allocates them.
        cells += static_cast<size_t>(column) + 1 - record.Fields.size();
        if (cells > MaxCells) throw EZipFault("不是有效的Excel文件：工作表的单元格超过了200万个，不像是题目表格。");
        record.Fields.resize(static_cast<size_t>(column) + 1);
      }
      record.Fields[static_cast<size_t>(column)] = std::move(text);
    }
    // Rows with no text are dropped, so the first row kept is the header even below blank rows.
    if (!record.Fields.empty()) rows.push_back(std::move(record));
  }
  return rows;
}

}  // namespace

std::vector<TCsvRecord> ReadXlsxRows(const std::string& Bytes, const std::string& File, TBankFaults& Faults) {
  try {
    TZipArchive zip(Bytes, "Excel");
    TBankFaults own;
    std::vector<TCsvRecord> rows = ReadSheet(zip, File, own);
    Faults.insert(Faults.end(), own.begin(), own.end());
    return rows;
  } catch (const EZipFault& e) {
    Faults.push_back({File, 0, "", e.what()});
  } catch (const std::bad_alloc&) {
    Faults.push_back({File, 0, "", "不是有效的Excel文件：内容太大，无法读取。"});
  } catch (const std::exception& e) {
    Faults.push_back({File, 0, "", std::string("不是有效的Excel文件：") + e.what()});
  }
  return {};
}
