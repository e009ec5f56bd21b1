// clsBankWriter: the rows of a bank, the temporary file and `build`.
#include "bank/clsBankWriter.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "bank/clsBankStmt.h"
#include "platform/clsPlatformFile.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/uEncrypt.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDb_SQLite.h"
#include "testbuild/clsKeywordIndex.h"

namespace fs = std::filesystem;

// Counts filled options, not the position of the last one: A, B and D filled gives 3.
static int OptionCount(const std::string Options[]) {
  int n = 0;
  for (int i = 0; i < BankOptionCount; ++i)
    if (!Options[i].empty()) ++n;
  return n;
}

// All statements of one write, prepared once.
struct TBankInserts {
  // Every statement is prepared here, so an unknown table or column throws before any row is
  // written.
  explicit TBankInserts(sqlite3* db)
      : AllTest(db,
                "INSERT INTO [AllTest] ([AllTestID],[StyleID],[TableID],[SrcID],[SbjID],[CptID],[EplID],[ImgID],"
                "[OrderID]) VALUES (?,?,?,?,?,?,?,?,?)"),
        Explain(db, "INSERT INTO [Explain] ([EplID],[Explain]) VALUES (?,?)"),
        ATest(db,
              "INSERT INTO [ATEST] ([ATestID],[MainTitle],[A],[B],[C],[D],[E],[F],[Answer],[ItemNum]) "
              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
        XTest(db,
              "INSERT INTO [XTEST] ([XTestID],[MainTitle],[A],[B],[C],[D],[E],[F],[Answer],[ItemNum]) "
              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
        PDTest(db, "INSERT INTO [PDTEST] ([PDTestID],[MainTitle],[A],[B],[Answer]) VALUES (?,?,?,?,?)"),
        JDTest(db, "INSERT INTO [JDTEST] ([JDTestID],[MainTitle],[Answer]) VALUES (?,?,?)"),
        TKTest(db, "INSERT INTO [TKTEST] ([TKTestID],[MainTitle],[Answer]) VALUES (?,?,?)"),
        A3Test(db, "INSERT INTO [A3TEST] ([A3TestID],[FrontTitle]) VALUES (?,?)"),
        A3Item(db,
               "INSERT INTO [A3TestItem] ([A3TestItemID],[A3TestID],[MainTitle],[A],[B],[C],[D],[E],[F],[Answer],"
               "[ItemOrder],[ItemNum],[ImgID],[EplID],[OrderID]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        BTest(db,
              "INSERT INTO [BTEST] ([BTestID],[MainTitle],[A],[B],[C],[D],[E],[F],[ItemNum]) "
              "VALUES (?,?,?,?,?,?,?,?,?)"),
        BItem(db,
              "INSERT INTO [BTESTItem] ([BTESTItemID],[BTESTID],[BTitle],[Answer],[ItemOrder],[ImgID],[EplID],"
              "[OrderID]) VALUES (?,?,?,?,?,?,?,?)") {}

  TBankStmt AllTest, Explain, ATest, XTest, PDTest, JDTest, TKTest, A3Test, A3Item, BTest, BItem;
};

// Running keys of one write.
struct TBankKeys {
  // Each key starts at 0 and is pre-incremented, so a fresh bank numbers its rows from 1.
  long long AllTest = 0, Order = 0, Explain = 0, A3Item = 0, BItem = 0;
  // One counter per question type, indexed by ATestStyleType; it keys that type's own table.
  long long Table[ATestStyleTypeCount] = {};
};

static long long MaxKey(sqlite3* db, const std::string& table, const std::string& column) {
  // IFNULL turns an empty table's NULL maximum into 0, so continued keys then start at 1.
  TBankStmt s(db, "SELECT IFNULL(MAX([" + column + "]),0) FROM [" + table + "]");
  return s.Step() ? s.Int(0) : 0;
}

// The keys of a bank that already holds questions: new rows go after them.
static TBankKeys KeysAfter(sqlite3* db) {
  // Every counter resumes at its table's current maximum, so appended rows never reuse an existing
  // key.
  TBankKeys k;
  k.AllTest = MaxKey(db, "AllTest", "AllTestID");
  k.Order = MaxKey(db, "AllTest", "OrderID");
  k.Explain = MaxKey(db, "Explain", "EplID");
  k.A3Item = MaxKey(db, "A3TestItem", "A3TestItemID");
  k.BItem = MaxKey(db, "BTESTItem", "BTESTItemID");
  k.Table[ATEST] = MaxKey(db, "ATEST", "ATestID");
  k.Table[A3TEST] = MaxKey(db, "A3TEST", "A3TestID");
  k.Table[BTEST] = MaxKey(db, "BTEST", "BTestID");
  k.Table[XTEST] = MaxKey(db, "XTEST", "XTestID");
  k.Table[JDTEST] = MaxKey(db, "JDTEST", "JDTestID");
  k.Table[TKTEST] = MaxKey(db, "TKTEST", "TKTestID");
  k.Table[PDTEST] = MaxKey(db, "PDTEST", "PDTestID");
  return k;
}

static long long AddExplain(TBankInserts& ins, TBankKeys& keys, const std::string& text) {
  // An empty text writes no row and yields 0, which is stored as the EplID meaning "no
  // explanation".
  if (text.empty()) return 0;
  ins.Explain.Bind(1, ++keys.Explain).Bind(2, text).Exec();
  return keys.Explain;
}

static void BindOptions(TBankStmt& s, int first, const std::string Options[]) {
  // All six options are bound, with unfilled ones as empty text rather than NULL.
  for (int i = 0; i < BankOptionCount; ++i) s.Bind(first + i, Options[i]);
}

static long long WriteQuestion(TBankInserts& ins, TBankKeys& keys, int srcID, int sbjID, int cptID,
                               const TBankQuestion& q) {
  // A group takes a single key of its type's table, and all its items point back to that key.
  long long tableID = ++keys.Table[q.Type];
  switch (q.Type) {
    case ATEST:
    case XTEST: {
      TBankStmt& s = q.Type == ATEST ? ins.ATest : ins.XTest;
      s.Bind(1, tableID).Bind(2, q.Q);
      BindOptions(s, 3, q.Options);
      // ItemNum is the number of filled options.
      s.Bind(9, q.Answer).Bind(10, OptionCount(q.Options)).Exec();
      break;
    }
    case PDTEST:
      // True/false rows keep only the first two options.
      ins.PDTest.Bind(1, tableID).Bind(2, q.Q).Bind(3, q.Options[0]).Bind(4, q.Options[1]).Bind(5, q.Answer).Exec();
      break;
    case JDTEST:
    case TKTEST: {
      TBankStmt& s = q.Type == JDTEST ? ins.JDTest : ins.TKTest;
      s.Bind(1, tableID).Bind(2, q.Q).Bind(3, q.Answer).Exec();
      break;
    }
    case A3TEST: {
      // For A3 groups the case text becomes FrontTitle; the group's Q is not written.
      ins.A3Test.Bind(1, tableID).Bind(2, q.Case).Exec();
      int order = 0;
      for (const TBankItem& it : q.Items) {
        // An item's explanation row is written first, so its key can go into the item row.
        long long epl = AddExplain(ins, keys, it.Explain);
        ++keys.A3Item;
        ins.A3Item.Bind(1, keys.A3Item).Bind(2, tableID).Bind(3, it.Q);
        BindOptions(ins.A3Item, 4, it.Options);
        // ItemOrder counts 1.. within the group. OrderID reuses the item's own key, so item order
        // follows write order across the whole bank.
        ins.A3Item.Bind(10, it.Answer)
            .Bind(11, ++order)
            .Bind(12, OptionCount(it.Options))
            .Bind(13, it.HasImage ? 1 : 0)
            .Bind(14, epl)
            .Bind(15, keys.A3Item)
            .Exec();
      }
      break;
    }
    case BTEST: {
      // A B group's optional heading goes in MainTitle, followed by the shared options and their
      // count.
      ins.BTest.Bind(1, tableID).Bind(2, q.Q);
      BindOptions(ins.BTest, 3, q.Options);
      ins.BTest.Bind(9, OptionCount(q.Options)).Exec();
      int order = 0;
      for (const TBankItem& it : q.Items) {
        long long epl = AddExplain(ins, keys, it.Explain);
        ++keys.BItem;
        ins.BItem.Bind(1, keys.BItem)
            .Bind(2, tableID)
            .Bind(3, it.Q)
            .Bind(4, it.Answer)
            .Bind(5, ++order)
            .Bind(6, it.HasImage ? 1 : 0)
            .Bind(7, epl)
            .Bind(8, keys.BItem)
            .Exec();
      }
      break;
    }
  }
  // The question's own explanation comes after its items' explanations, so within a group the
  // items get the lower EplIDs.
  long long epl = AddExplain(ins, keys, q.Explain);
  ++keys.AllTest;
  ++keys.Order;
  // The AllTest row is written last. TableID points into the per-type table, and ImgID holds only
  // 1 or 0 for an image mark.
  ins.AllTest.Bind(1, keys.AllTest)
      .Bind(2, q.StyleID)
      .Bind(3, tableID)
      .Bind(4, srcID)
      .Bind(5, sbjID)
      .Bind(6, cptID)
      .Bind(7, epl)
      .Bind(8, q.HasImage ? 1 : 0)
      .Bind(9, keys.Order)
      .Exec();
  // Returns the new AllTestID, one per question or group.
  return keys.AllTest;
}

struct TBankRowWriter::TImpl {
  TImpl(sqlite3* db, bool continueKeys) : Ins(db) {
    // With continueKeys the keys resume after the database's existing rows; without it they start
    // at 0, which suits an empty bank only.
    if (continueKeys) Keys = KeysAfter(db);
  }
  TBankInserts Ins;
  TBankKeys Keys;
};

TBankRowWriter::TBankRowWriter(sqlite3* Db, bool ContinueKeys) : impl_(std::make_unique<TImpl>(Db, ContinueKeys)) {}
TBankRowWriter::~TBankRowWriter() = default;

// Keys carry over between calls, so successive writes get consecutive keys.
long long TBankRowWriter::Write(int SrcID, int SbjID, int CptID, const TBankQuestion& Q) {
  return WriteQuestion(impl_->Ins, impl_->Keys, SrcID, SbjID, CptID, Q);
}

static void WriteCatalogue(sqlite3* db, const TBankSourceData& bank) {
  const TAppInfoRec& a = bank.AppInfo;
  TBankStmt app(db,
                "INSERT INTO [AppInfo] ([AppName],[AppEName],[AppVersion],[DbVersion],[ErrInfoUrl],[Email],"
                "[HomePage]) VALUES (?,?,?,?,?,?,?)");
  // Only the AppInfo texts pass through EncodeAppText; every other table stores plain text.
  app.Bind(1, EncodeAppText(a.AppName))
      .Bind(2, EncodeAppText(a.AppEName))
      .Bind(3, EncodeAppText(a.AppVersion))
      .Bind(4, EncodeAppText(a.DbVersion))
      .Bind(5, EncodeAppText(a.ErrInfoUrl))
      .Bind(6, EncodeAppText(a.Email))
      .Bind(7, EncodeAppText(a.HomePage))
      .Exec();

  // Sortid comes from list position, not from StyleID, so source order sets the display order.
  TBankStmt style(db, "INSERT INTO [Style] ([StyleID],[Style],[Score],[Explain],[Type],[Sortid]) VALUES (?,?,?,?,?,?)");
  int sort = 0;
  // Type is stored as its name from ATestStyleTypeNames, not as a number.
  for (const auto& s : bank.Styles)
    style.Bind(1, s.StyleID)
        .Bind(2, s.Style)
        .Bind(3, s.Score)
        .Bind(4, s.Explain)
        .Bind(5, ATestStyleTypeNames[s.Type])
        .Bind(6, ++sort)
        .Exec();

  TBankStmt subject(db, "INSERT INTO [Subject] ([SbjID],[Subject],[SortID],[Enabled]) VALUES (?,?,?,?)");
  sort = 0;
  // Enabled is stored as TrueText or FalseText.
  for (const auto& s : bank.Subjects)
    subject.Bind(1, s.SbjID).Bind(2, s.Subject).Bind(3, ++sort).Bind(4, s.Enabled ? TrueText : FalseText).Exec();

  TBankStmt source(db, "INSERT INTO [Source] ([SrcID],[Source],[Sortid]) VALUES (?,?,?)");
  sort = 0;
  for (const auto& s : bank.Sources) source.Bind(1, s.SrcID).Bind(2, s.Source).Bind(3, ++sort).Exec();

  TBankStmt chapter(db, "INSERT INTO [Chapter] ([CptID],[SrcID],[SbjID],[Chapter],[Sortid]) VALUES (?,?,?,?,?)");
  sort = 0;
  for (const auto& c : bank.Chapters)
    chapter.Bind(1, c.CptID).Bind(2, c.SrcID).Bind(3, c.SbjID).Bind(4, c.Chapter).Bind(5, ++sort).Exec();

  TBankStmt info(db, "INSERT INTO [TestInfo] ([InfoID],[Title],[Content]) VALUES (?,?,?)");
  // TestInfo has no sort column; rows go in list order.
  for (const auto& i : bank.Infos) info.Bind(1, i.InfoID).Bind(2, i.Title).Bind(3, i.Content).Exec();
}

void WriteBankData(TLanDb_SQLite& Db, const TBankSourceData& Bank) {
  // Catalogue and questions share one transaction, so any exception rolls everything back before
  // it is rethrown.
  Db.BeginTransaction();
  try {
    WriteCatalogue(Db.Handle(), Bank);
    // Fresh keys, because this writes a new bank: the first question gets AllTestID 1.
    TBankRowWriter rows(Db.Handle(), false);
    for (const auto& c : Bank.Chapters)
      for (const auto& q : c.Questions) rows.Write(c.SrcID, c.SbjID, c.CptID, q);
    Db.Commit();
  } catch (...) {
    Db.Rollback();
    throw;
  }
}

// ---------------------------------------------------------------------------
// TBankTempFile
// ---------------------------------------------------------------------------

static std::string ClearedLeftovers(const std::string& Target) {
  // Leftover copies are removed before the claim on Target is taken.
  RemoveLeftoverCopies(Target);
  return Target;
}

TBankTempFile::TBankTempFile(const std::string& Target, bool Database)
    : target_(Target), database_(Database), claim_(ClearedLeftovers(Target)) {}

TBankTempFile::~TBankTempFile() {
  // After Commit the temporary file has become the target, so there is nothing to remove.
  if (committed_) return;
  // Removed while still claimed, so no cleaner takes it for abandoned first.
  for (const char* side : {"", "-journal", "-wal", "-shm"}) PlatformRemoveFile(Path() + side);
}

void TBankTempFile::Commit() {
  // The data is synced before the rename, so the target never names a file whose content is not
  // yet on disk.
  if (!PlatformSyncFile(Path())) throw std::system_error(errno, std::generic_category(), "cannot write " + Path());
  // The target's own journal, WAL and shared-memory files are removed first, so SQLite cannot
  // apply them to the new file.
  if (database_)
    for (const char* side : {"-journal", "-wal", "-shm"}) PlatformRemoveFile(target_ + side);
  if (!PlatformReplaceFile(Path(), target_))
    throw std::system_error(errno, std::generic_category(), "cannot replace " + target_);
  // committed_ is set before the folder sync, so the destructor leaves the renamed file alone even
  // if that sync fails.
  committed_ = true;
  // The rename itself survives a crash only once the folder is on disk too.
  const std::string dir = PlatformPathText(PlatformPath(target_).parent_path());
  // A bare file name has an empty parent path, which means the current folder.
  PlatformSyncFolder(dir.empty() ? "." : dir);
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

namespace {

enum class TWriteFault { Full, InOut, Denied, Busy, Damaged, Other };

TWriteFault FaultOfErrno(int Errno) {
  // A disk-full errno is tested before the switch, so it wins over the cases below.
  if (PlatformDiskFull(Errno)) return TWriteFault::Full;
  switch (Errno) {
    case EIO: return TWriteFault::InOut;
    case EACCES:
    case EPERM:
    case EROFS: return TWriteFault::Denied;
    default: return TWriteFault::Other;
  }
}

TWriteFault FaultOfSQLite(int Code) {
  // The mask keeps SQLite's primary code: SQLITE_IOERR_WRITE (778) & 0xff is 10, SQLITE_IOERR.
  switch (Code & 0xff) {
    case SQLITE_FULL: return TWriteFault::Full;
    case SQLITE_IOERR: return TWriteFault::InOut;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return TWriteFault::Denied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return TWriteFault::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return TWriteFault::Damaged;
    default: return TWriteFault::Other;
  }
}

}  // namespace

std::string WriteFailureText(const TWriteFailureWords& Words, int Errno, int SQLiteCode, const std::string& Cause) {
  // A nonzero SQLite code takes precedence; errno is used only when no code is given.
  const TWriteFault fault = SQLiteCode ? FaultOfSQLite(SQLiteCode) : FaultOfErrno(Errno);
  std::string dir = PlatformPathText(PlatformPath(Words.File).parent_path());
  // A bare file name gives an empty parent, reported as ".".
  if (dir.empty()) dir = ".";
  const std::string& file = Words.File;
  switch (fault) {
    case TWriteFault::Full:
      return "the disk holding " + dir + " is full (" + Cause + "); " + Words.Untouched +
             ". Free some space there and " + Words.Again;
    case TWriteFault::InOut:
      return "the disk holding " + dir + " could not be read or written (" + Cause +
             "; a full disk can report this too); " + Words.Untouched +
             ". Free some space there or check the disk, and " + Words.Again;
    case TWriteFault::Denied:
      return "no permission to write in " + dir + " or to " + file + " (" + Cause + "); " + Words.Untouched +
             ". Run as a user who may write there, or use a folder of your own";
    case TWriteFault::Busy:
      return file + " is in use by another program (" + Cause + "); " + Words.Untouched +
             ". Quit 知行题苑 (or the program using it) and " + Words.Again;
    case TWriteFault::Damaged:
      return file + " is damaged (" + Cause + "); " + Words.Untouched +
             ". Start 知行题苑 on it to put it right from a backup, then " + Words.Again;
    // Unclassified failures fall through to the generic sentence built from Words.Doing.
    case TWriteFault::Other: break;
  }
  return "cannot " + Words.Doing + " (" + Cause + "); " + Words.Untouched;
}

// ---------------------------------------------------------------------------
// build
// ---------------------------------------------------------------------------

void WriteBankFile(const TBankSourceData& Bank, const std::string& OutDb, bool Lock) {
  // The temporary file sits beside OutDb. Any exception before tmp.Commit removes it in the
  // destructor, leaving OutDb as it was.
  TBankTempFile tmp(OutDb);
  {
    // The database is scoped so it is closed before the header is locked and the file is renamed.
    TLanDb_SQLite db(tmp.Path());
    // The file is thrown away on any failure, so nothing needs to survive a
    // crash before Commit's fsync.
    BankExec(db.Handle(), "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;");
    // The schema is created first, then the data goes in inside WriteBankData's own transaction.
    CreateBankSchema(db);
    WriteBankData(db, Bank);
    db.BeginTransaction();
    // The keyword index is built from the rows just written, in a second transaction.
    BuildKeywordIndex(db.Handle());
    db.Commit();
  }
  // The header is locked only after the connection is closed, and before the rename, so a failure
  // here still leaves OutDb untouched.
  if (Lock && !LockDbHeader(tmp.Path())) throw std::runtime_error("cannot lock the header of " + tmp.Path());
  tmp.Commit();
}

TBankFaults BuildBank(const std::string& SrcDir, const std::string& OutDb, const TBankBuildOptions& Options) {
  TBankFaults faults;
  // Every fault is collected first. With any fault nothing is written; an empty list means the
  // bank was built.
  TBankSourceData bank = ReadBankSource(SrcDir, Options.ImagesDir, faults);
  if (!faults.empty()) return faults;
  WriteBankFile(bank, OutDb, Options.Lock);
  return faults;
}
