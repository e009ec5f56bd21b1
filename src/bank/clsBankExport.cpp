// clsBankExport: the bank as rows of the import spreadsheet.
#include "bank/clsBankExport.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "bank/clsBankCheck.h"
#include "bank/clsBankImport.h"
#include "bank/clsBankStmt.h"
#include "bank/clsBankWriter.h"
#include "bank/clsCsvTable.h"
#include "bank/clsImportCsv.h"
#include "platform/clsPlatformFile.h"
#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"

namespace {

// Gathers the whole CSV in memory, so OutFile is only touched after every question has been read.
// A row is the CsvColumnCount fields, each passed through CsvField for a comma separator, joined
// by commas and ended with CR LF.
struct TCsvOut {
  std::string Text;
  void Row(const std::string (&v)[CsvColumnCount]) {
    for (int c = 0; c < CsvColumnCount; ++c) {
      if (c) Text += ',';
      Text += CsvField(v[c], ',');
    }
    Text += "\r\n";
  }
};

// Text as the whole of File. Throws std::system_error (with errno).
void WriteWholeFile(const std::string& File, const std::string& Text) {
  TPlatformFile file;
  if (!file.Open(File, TPlatformOpen::WriteTruncate))
    throw std::system_error(errno, std::generic_category(), "cannot open " + File);
  if (!file.Write(Text.data(), Text.size()))
    throw std::system_error(errno, std::generic_category(), "cannot write " + File);
  // Close is checked like the write, and its failure is reported with errno the same way.
  if (!file.Close()) throw std::system_error(errno, std::generic_category(), "cannot write " + File);
}

// Compares the trimmed type text exactly with each of ATestStyleTypeNames, and the index of the
// match is cast to ATestStyleType, so that table must follow the enum's order. Returns false and
// leaves t unset when nothing matches.
bool TypeOfName(const std::string& name, ATestStyleType& t) {
  for (int i = 0; i < ATestStyleTypeCount; ++i)
    if (Trim(name) == ATestStyleTypeNames[i]) {
      t = static_cast<ATestStyleType>(i);
      return true;
    }
  return false;
}

}  // namespace

int ExportBankCsv(const std::string& DbFile, const std::string& OutFile) {
  // Everything is read from the private copy, which is removed when copy leaves scope, on return
  // or on a throw.
  TBankReadCopy copy(DbFile);
  TLanDb_SQLite db(copy.Path());
  sqlite3* h = db.Handle();

  TCsvOut out;
  // The UTF-8 byte-order mark goes first, before the header row.
  out.Text = "\xEF\xBB\xBF";
  {
    std::string head[CsvColumnCount];
    for (int c = 0; c < CsvColumnCount; ++c) head[c] = CsvColumnHeaders[c];
    out.Row(head);
  }

  // Chapter and Style are inner joins, so a question whose chapter or style row is missing gives
  // no row at all. Source, subject and explanation are left joins and give empty text when absent;
  // an EplID of 0 means no explanation. Rows come by chapter Sortid (CptID breaks ties), then the
  // question's OrderID, then AllTestID.
  TBankStmt all(h,
                "SELECT A.[AllTestID],A.[TableID],S.[Style],S.[Type],IFNULL(R.[Source],''),IFNULL(J.[Subject],''),"
                "C.[Chapter],IFNULL(E.[Explain],'') FROM [AllTest] A "
                "JOIN [Chapter] C ON C.[CptID]=A.[CptID] JOIN [Style] S ON S.[StyleID]=A.[StyleID] "
                "LEFT JOIN [Source] R ON R.[SrcID]=C.[SrcID] LEFT JOIN [Subject] J ON J.[SbjID]=C.[SbjID] "
                "LEFT JOIN [Explain] E ON E.[EplID]=A.[EplID] AND A.[EplID]<>0 "
                "ORDER BY C.[Sortid],C.[CptID],A.[OrderID],A.[AllTestID]");
  // Each type's statements are prepared once, then reset and rebound for every question. Index 0
  // serves ATEST and index 1 serves XTEST.
  TBankStmt choice[2] = {
      TBankStmt(h, "SELECT [MainTitle],[A],[B],[C],[D],[E],[F],[Answer] FROM [ATEST] WHERE [ATestID]=?"),
      TBankStmt(h, "SELECT [MainTitle],[A],[B],[C],[D],[E],[F],[Answer] FROM [XTEST] WHERE [XTestID]=?")};
  // Selects empty text for options C to F so that the columns line up with the choice tables:
  // options at 1 to 6 and the answer at 7. This lets single read all three kinds the same way.
  TBankStmt pd(h, "SELECT [MainTitle],[A],[B],'','','','',[Answer] FROM [PDTEST] WHERE [PDTestID]=?");
  TBankStmt jd(h, "SELECT [MainTitle],[Answer] FROM [JDTEST] WHERE [JDTestID]=?");
  TBankStmt tk(h, "SELECT [MainTitle],[Answer] FROM [TKTEST] WHERE [TKTestID]=?");
  TBankStmt a3(h, "SELECT [FrontTitle] FROM [A3TEST] WHERE [A3TestID]=?");
  TBankStmt a3Items(h,
                    "SELECT I.[MainTitle],I.[A],I.[B],I.[C],I.[D],I.[E],I.[F],I.[Answer],IFNULL(E.[Explain],'') "
                    "FROM [A3TestItem] I LEFT JOIN [Explain] E ON E.[EplID]=I.[EplID] AND I.[EplID]<>0 "
                    "WHERE I.[A3TestID]=? ORDER BY I.[ItemOrder],I.[A3TestItemID]");
  TBankStmt b(h, "SELECT [MainTitle],[A],[B],[C],[D],[E],[F] FROM [BTEST] WHERE [BTestID]=?");
  TBankStmt bItems(h,
                   "SELECT I.[BTitle],I.[Answer],IFNULL(E.[Explain],'') FROM [BTESTItem] I "
                   "LEFT JOIN [Explain] E ON E.[EplID]=I.[EplID] AND I.[EplID]<>0 "
                   "WHERE I.[BTESTID]=? ORDER BY I.[ItemOrder],I.[BTESTItemID]");

  // groupNo numbers the A3 and B groups together, 1, 2, 3 …, in export order. These are the
  // numbers the import reads as a group's identity.
  int questions = 0, groupNo = 0;
  while (all.Step()) {
    const long long allTestID = all.Int(0), tableID = all.Int(1);
    ATestStyleType type;
    // A style whose type is unknown stops the whole export, and no file is written.
    if (!TypeOfName(all.Text(3), type))
      throw std::runtime_error("question " + std::to_string(allTestID) + ": its style has no known type (\"" +
                               all.Text(3) + "\"); `lorvane-bank check` lists such faults");
    std::string v[CsvColumnCount];
    v[ccType] = ImportTypeNames[type];
    v[ccStyle] = all.Text(2);
    v[ccSource] = all.Text(4);
    v[ccSubject] = all.Text(5);
    v[ccChapter] = all.Text(6);
    const std::string explain = all.Text(7);
    bool found = false;
    // Looks up the question's own row by tableID. When there is none, found stays false and the
    // check after the switch throws. The AllTest explanation goes on the one row written.
    auto single = [&](TBankStmt& s, bool options) {
      s.Reset();
      s.Bind(1, tableID);
      if (!s.Step()) return;
      found = true;
      v[ccStem] = s.Text(0);
      if (options) {
        for (int o = 0; o < BankOptionCount; ++o) v[ccA + o] = s.Text(1 + o);
        v[ccAnswer] = s.Text(7);
      } else {
        v[ccAnswer] = s.Text(1);
      }
      v[ccExplain] = explain;
      out.Row(v);
    };
    switch (type) {
      case ATEST: single(choice[0], true); break;
      case XTEST: single(choice[1], true); break;
      case PDTEST: single(pd, true); break;
      case JDTEST: single(jd, false); break;
      case TKTEST: single(tk, false); break;
      case A3TEST:
      case BTEST: {
        // The group head gives the shared case text. For a BTEST group it also gives the shared
        // options, which stay in v for the first item row only.
        TBankStmt& head = type == A3TEST ? a3 : b;
        head.Reset();
        head.Bind(1, tableID);
        // A missing head leaves found false, so the question is reported as missing.
        if (!head.Step()) break;
        found = true;
        v[ccGroup] = std::to_string(++groupNo);
        v[ccCase] = head.Text(0);
        v[ccGroupExplain] = explain;
        if (type == BTEST)
          for (int o = 0; o < BankOptionCount; ++o) v[ccA + o] = head.Text(1 + o);
        TBankStmt& items = type == A3TEST ? a3Items : bItems;
        items.Reset();
        items.Bind(1, tableID);
        // A group whose head exists but has no items writes no row, yet it is still counted as one
        // question.
        while (items.Step()) {
          v[ccStem] = items.Text(0);
          if (type == A3TEST) {
            for (int o = 0; o < BankOptionCount; ++o) v[ccA + o] = items.Text(1 + o);
            v[ccAnswer] = items.Text(7);
            v[ccExplain] = items.Text(8);
          } else {
            v[ccAnswer] = items.Text(1);
            v[ccExplain] = items.Text(2);
          }
          out.Row(v);
          // The group's own values stand on its first row only.
          v[ccCase].clear();
          v[ccGroupExplain].clear();
          if (type == BTEST)
            for (int o = 0; o < BankOptionCount; ++o) v[ccA + o].clear();
        }
        break;
      }
    }
    // The message uses the bank's type code, for example "XTEST row is missing".
    if (!found)
      throw std::runtime_error("question " + std::to_string(allTestID) + ": its " + ATestStyleTypeNames[type] +
                               " row is missing; `lorvane-bank check` lists such faults");
    ++questions;
  }

  // Supplies the words WriteFailureText puts into a failure message: the file, the action, what
  // was left unchanged and what to do next.
  const TWriteFailureWords words{OutFile, "export to " + OutFile, OutFile + " was not changed", "export again"};
  try {
    // The CSV is written to a temporary file, and only Commit puts it in place of OutFile. A throw
    // before Commit leaves OutFile as it was.
    TBankTempFile tmp(OutFile, false);
    WriteWholeFile(tmp.Path(), out.Text);
    tmp.Commit();
  } catch (const std::system_error& e) {
    // Only std::system_error is turned into a worded failure, carrying errno and an SQLite code of
    // 0. Other exceptions pass through unchanged.
    throw std::runtime_error(WriteFailureText(words, e.code().value(), 0, e.what()));
  }
  return questions;
}
