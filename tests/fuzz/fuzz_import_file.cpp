// A file given to `lorvane-bank import`: the first byte picks the format
// (CSV, TSV, GIFT, Aiken by its value modulo 8 from 0 to 3, as the seeds were
// written; the text layouts of Chinese banks from 4 to 7), the rest are the
// file's bytes, decoded and read as the import reads them. Faults and
// unmapped items are reports, never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "bank/clsImportAiken.h"
#include "bank/clsImportCsv.h"
#include "bank/clsImportGift.h"
#include "bank/clsImportLayout.h"
#include "bank/clsImportText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const int format = Data[0] % 8;
  const TImportText text = DecodeImportText(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
  if (!text.Ok) return 0;
  TImportSet set;
  if (format == 0) ReadImportCsv(text.Text, ',', "f.csv", set);
  else if (format == 1)
    ReadImportCsv(text.Text, '\t', "f.tsv", set);
  else if (format == 2)
    ReadImportGift(text.Text, "f.gift", "科目", "章节", set);
  else if (format == 3)
    ReadImportAiken(text.Text, "f.txt", "科目", "章节", set);
  else
    ReadImportLayout(TextParagraphs(text.Text), "f.txt", "科目", "章节", set);
  for (const TBankFault& f : set.Faults) (void)FormatBankFault(f);
  for (const TBankFault& f : set.Unmapped) (void)FormatBankFault(f);
  for (const TBankFault& f : set.Notes) (void)FormatBankFault(f);
  (void)FormatImportReport(set, TImportResult(), "f.db", TImportOptions());
  return 0;
}
