// clsImportFormats: reading the files of an import.
#include "bank/clsImportFormats.h"

#include <filesystem>

#include "bank/clsImportAiken.h"
#include "bank/clsImportCsv.h"
#include "bank/clsImportDocx.h"
#include "bank/clsImportGift.h"
#include "bank/clsImportText.h"
#include "bank/clsImportXlsx.h"
#include "shell/prg.h"

bool IsImportFormat(const std::string& Format) {
  return Format == "csv" || Format == "tsv" || Format == "gift" || Format == "aiken" || Format == "docx" ||
         Format == "xlsx";
}

void ReadDocxQuestions(const TImportParagraphs& Paragraphs, const std::string& File, const std::string& Subject,
                       const std::string& Chapter, TImportSet& Set) {
  // The reader of question layouts joins here; until it does, a Word file
  // gives its paragraphs and no questions, and says so.
  Set.Faults.push_back({File, 0, "", "这个版本还不能从Word文件的段落中读出题目。"});
}

void ReadImportFiles(const std::string& Format, const std::vector<std::string>& Files, const TImportDefaults& Defaults,
                     TImportSet& Set) {
  for (const std::string& file : Files) {
    std::string bytes;
    try {
      bytes = LoadFileBytes(file);
    } catch (const std::exception&) {
      Set.Faults.push_back({file, 0, "", "cannot be read"});
      continue;
    }
    const std::string subject = Defaults.Subject.empty() ? std::string("导入题目") : Defaults.Subject;
    // "网络.aiken.txt" names the chapter 网络: the extensions say the format.
    std::string name = std::filesystem::path(file).filename().string();
    if (name.find('.') != std::string::npos && name.find('.') > 0) name = name.substr(0, name.find('.'));
    const std::string chapter = Defaults.Chapter.empty() ? name : Defaults.Chapter;
    if (Format == "xlsx") {
      const size_t before = Set.Faults.size();
      std::vector<TCsvRecord> rows = ReadXlsxRows(bytes, file, Set.Faults);
      // A file that is no workbook has said so; "no header row" would add nothing.
      if (rows.empty() && Set.Faults.size() > before) continue;
      ReadImportRows(rows, file, Set);
      continue;
    }
    if (Format == "docx") {
      const size_t before = Set.Faults.size();
      TImportParagraphs paragraphs = ReadDocxParagraphs(bytes, file, Defaults.PictureFolder, "word-", Set.Faults);
      if (paragraphs.empty() && Set.Faults.size() > before) continue;
      ReadDocxQuestions(paragraphs, file, subject, chapter, Set);
      continue;
    }
    TImportText text = DecodeImportText(bytes);
    if (!text.Ok) {
      Set.Faults.push_back({file, text.BadLine, "", "neither UTF-8 nor GBK text (save it as UTF-8 or GBK)"});
      continue;
    }
    if (Format == "csv") ReadImportCsv(text.Text, ',', file, Set);
    else if (Format == "tsv")
      ReadImportCsv(text.Text, '\t', file, Set);
    else if (Format == "gift")
      ReadImportGift(text.Text, file, subject, chapter, Set);
    else
      ReadImportAiken(text.Text, file, subject, chapter, Set);
  }
}
