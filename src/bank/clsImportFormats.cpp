// clsImportFormats: reading the files of an import.
#include "bank/clsImportFormats.h"

#include "bank/clsImportAiken.h"
#include "bank/clsImportCsv.h"
#include "bank/clsImportDocx.h"
#include "bank/clsImportGift.h"
#include "bank/clsImportLayout.h"
#include "bank/clsImportText.h"
#include "bank/clsImportXlsx.h"
#include "platform/clsPlatformFile.h"
#include "shell/clsIniText.h"
#include "shell/prg.h"

bool IsImportFormat(const std::string& Format) {
  for (const char* f : {"csv", "tsv", "gift", "aiken", "text", "docx", "xlsx", "auto"})
    if (Format == f) return true;
  return false;
}

namespace {

// Whether every cell of a first line names a column of the CSV reader
// (two at least).
bool CsvHeader(const std::string& Line, char Delimiter) {
  int known = 0;
  for (const std::string& cell : SplitByChar(Line, Delimiter)) {
    std::string c = Trim(cell);
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"') c = Trim(c.substr(1, c.size() - 2));
    if (c.empty()) continue;
    if (CsvColumnOf(c) < 0) return false;
    ++known;
  }
  return known >= 2;
}

// GIFT's marks: "::title::" opening a line, or answer braces whose first
// answer starts with "=" or "~" (a brace escaped as "\{" does not count;
// code such as "{ a = 1; }" in a text bank is no answer block).
bool LooksLikeGift(const std::string& Text) {
  for (size_t p = 0; p < Text.size(); ++p) {
    const char c = Text[p];
    if (c == ':' && Text.compare(p, 2, "::") == 0 && (p == 0 || Text[p - 1] == '\n')) {
      const size_t end = Text.find("::", p + 2);
      const size_t eol = Text.find('\n', p);
      if (end != std::string::npos && end < eol && end > p + 2) return true;
    }
    if (c != '{' || (p > 0 && Text[p - 1] == '\\')) continue;
    size_t k = p + 1;
    while (k < Text.size() && (Text[k] == ' ' || Text[k] == '\t' || Text[k] == '\r' || Text[k] == '\n')) ++k;
    if (k < Text.size() && (Text[k] == '=' || Text[k] == '~') && Text.find('}', k) != std::string::npos) return true;
  }
  return false;
}

bool HasAikenAnswer(const std::vector<std::string>& Lines) {
  for (const std::string& l : Lines) {
    const std::string t = TrimLeft(l);
    if (t.compare(0, 6, "ANSWER") != 0) continue;
    const std::string rest = TrimLeft(t.substr(6));
    if (!rest.empty() && rest[0] == ':') return true;
  }
  return false;
}

}  // namespace

std::string DetectImportFormat(const std::string& File, const std::string& Bytes) {
  // Names are UTF-8: never read in the system's 8-bit code page.
  const std::string base = PlatformPathText(PlatformPath(File).filename());
  const size_t dot = base.rfind('.');
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : LowerCase(base.substr(dot));
  if (Bytes.compare(0, 4, "PK\x03\x04") == 0) {
    if (ext == ".docx" || ext == ".xlsx") return ext.substr(1);
    // The parts of a Word file are stored under word/, a workbook's under xl/.
    return Bytes.find("xl/") != std::string::npos && Bytes.find("word/") == std::string::npos ? "xlsx" : "docx";
  }
  if (ext == ".gift") return "gift";
  if (ext == ".csv") return "csv";
  if (ext == ".tsv") return "tsv";
  const TImportText text = DecodeImportText(Bytes);
  if (!text.Ok) return "text";
  if (LooksLikeGift(text.Text)) return "gift";
  const std::vector<std::string> lines = SplitTextLines(text.Text);
  if (HasAikenAnswer(lines)) return "aiken";
  if (!lines.empty()) {
    const std::string& first = lines.front();
    if (first.find('\t') != std::string::npos && CsvHeader(first, '\t')) return "tsv";
    if (CsvHeader(first, ',')) return "csv";
  }
  return "text";
}

void ReadDocxQuestions(const TImportParagraphs& Paragraphs, const std::string& File, const std::string& Subject,
                       const std::string& Chapter, TImportSet& Set) {
  ReadImportLayout(Paragraphs, File, Subject, Chapter, Set);
}

void ReadImportFiles(const std::string& Format, const std::vector<std::string>& Files, const TImportDefaults& Defaults,
                     TImportSet& Set) {
  for (const std::string& file : Files) {
    std::string bytes;
    try {
      bytes = LoadFileBytes(file);
    } catch (const std::exception&) {
      Set.Faults.push_back({file, 0, "", "无法读取文件"});
      continue;
    }
    const std::string format = Format == "auto" ? DetectImportFormat(file, bytes) : Format;
    const std::string subject = Defaults.Subject.empty() ? std::string("导入题目") : Defaults.Subject;
    // "网络.aiken.txt" names the chapter 网络: the extensions say the format.
    std::string name = PlatformPathText(PlatformPath(file).filename());
    if (name.find('.') != std::string::npos && name.find('.') > 0) name = name.substr(0, name.find('.'));
    const std::string chapter = Defaults.Chapter.empty() ? name : Defaults.Chapter;
    if (format == "xlsx") {
      const size_t before = Set.Faults.size();
      std::vector<TCsvRecord> rows = ReadXlsxRows(bytes, file, Set.Faults);
      // A file that is no workbook has said so; "no header row" would add nothing.
      if (rows.empty() && Set.Faults.size() > before) continue;
      ReadImportRows(rows, file, Set, subject, chapter);
      continue;
    }
    if (format == "docx") {
      const size_t before = Set.Faults.size();
      TImportParagraphs paragraphs = ReadDocxParagraphs(bytes, file, Defaults.PictureFolder, "word-", Set.Faults);
      if (paragraphs.empty() && Set.Faults.size() > before) continue;
      ReadDocxQuestions(paragraphs, file, subject, chapter, Set);
      continue;
    }
    TImportText text = DecodeImportText(bytes);
    if (!text.Ok) {
      Set.Faults.push_back({file, text.BadLine, "", "不是UTF-8或GBK编码的文本，请另存为UTF-8后再导入"});
      continue;
    }
    if (format == "csv") ReadImportCsv(text.Text, ',', file, Set, subject, chapter);
    else if (format == "tsv")
      ReadImportCsv(text.Text, '\t', file, Set, subject, chapter);
    else if (format == "gift")
      ReadImportGift(text.Text, file, subject, chapter, Set);
    else if (format == "aiken")
      ReadImportAiken(text.Text, file, subject, chapter, Set);
    else
      ReadImportLayout(TextParagraphs(text.Text), file, subject, chapter, Set);
  }
}
