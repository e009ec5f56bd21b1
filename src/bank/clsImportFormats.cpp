// clsImportFormats: reading the files of an import.
#include "bank/clsImportFormats.h"

#include <filesystem>

#include "bank/clsImportAiken.h"
#include "bank/clsImportCsv.h"
#include "bank/clsImportGift.h"
#include "bank/clsImportText.h"
#include "shell/prg.h"

bool IsImportFormat(const std::string& Format) {
  return Format == "csv" || Format == "tsv" || Format == "gift" || Format == "aiken";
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
    TImportText text = DecodeImportText(bytes);
    if (!text.Ok) {
      Set.Faults.push_back({file, text.BadLine, "", "不是UTF-8或GBK编码的文本，请另存为UTF-8后再导入"});
      continue;
    }
    const std::string subject = Defaults.Subject.empty() ? std::string("导入题目") : Defaults.Subject;
    // "网络.aiken.txt" names the chapter 网络: the extensions say the format.
    std::string name = std::filesystem::path(file).filename().string();
    if (name.find('.') != std::string::npos && name.find('.') > 0) name = name.substr(0, name.find('.'));
    const std::string chapter = Defaults.Chapter.empty() ? name : Defaults.Chapter;
    if (Format == "csv") ReadImportCsv(text.Text, ',', file, Set, subject, chapter);
    else if (Format == "tsv")
      ReadImportCsv(text.Text, '\t', file, Set, subject, chapter);
    else if (Format == "gift")
      ReadImportGift(text.Text, file, subject, chapter, Set);
    else
      ReadImportAiken(text.Text, file, subject, chapter, Set);
  }
}
