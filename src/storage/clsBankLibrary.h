// clsBankLibrary: the learner's question banks — the demo bank Data/Maindb.db
// that comes with the program and the learner's own banks in Data/Banks —,
// the choice of the bank in use (Data/Library.json), and the work on them:
// open another, create, rename, remove (kept aside, never deleted) and
// restore.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

/// A library operation that was refused or failed: the message is Chinese,
/// says what is wrong and what to do, and nothing was changed.
class EBankLibrary : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a bank file holds, read without changing the file.
struct TBankFacts {
  std::string AppName;                // AppInfo.AppName, decoded ("" when none)
  int Questions = -1;                 // rows of AllTest (a shared-stem group counts once); -1 unread
  std::vector<std::string> Subjects;  // the enabled subjects, in their order
  std::string Fault;                  // why it could not be read (Chinese), "" when it was
};

/// Reads the facts of the bank FileName, whether its header is locked or not:
/// the file is read into memory and looked at there, so neither the file nor
/// a program working on it is touched. Never throws; a fault is in Fault.
TBankFacts ReadBankFacts(const std::string& FileName);

/// "" when Name (blanks at both ends ignored) may name a bank of the library;
/// else why not, in Chinese: empty, longer than TBankLibrary::MaxNameLength
/// characters, holding / \ : * ? " < > | or a control character, ending in a
/// dot, or a name the system keeps for devices (CON, NUL, COM1 ...). Whether
/// the name is taken is TBankLibrary's to say.
std::string BankNameFault(const std::string& Name);

/// One bank of the library.
struct TBankEntry {
  std::string Name;                   // the demo bank: its AppInfo name; others: the learner's name
  std::string FileName;               // full path
  bool Demo = false;                  // Data/Maindb.db
  bool InUse = false;                 // the program works on it
  int Questions = -1;                 // -1: could not be read (Fault says why)
  std::vector<std::string> Subjects;  //
  std::string LastUsed;               // "yyyy-mm-dd hh:nn:ss", "" never opened by the program
  std::string Fault;                  // why its facts could not be read, "" none
};

/// One removed bank, kept in Data/Banks/Removed.
struct TRemovedBank {
  std::string Name;      // the name it had
  std::string FileName;  // full path of the kept file
  std::string Moment;    // when it was removed, "yyyy-mm-dd hh:nn:ss"
};

/// The library of the installation folder Home. Every method reads the
/// folder and Data/Library.json afresh: several windows and programs may
/// change them.
class TBankLibrary {
 public:
  /// Home: the installation folder (a "/" is added when missing).
  explicit TBankLibrary(const std::string& Home);

  static constexpr size_t MaxNameLength = 60;  // characters, not bytes

  std::string DemoFile() const;       // Home + "Data/Maindb.db"
  std::string BanksFolder() const;    // Home + "Data/Banks/"
  std::string RemovedFolder() const;  // Home + "Data/Banks/Removed/"
  std::string LibraryFile() const;    // Home + "Data/Library.json"

  /// Whether FileName is the demo bank or a bank of Data/Banks (not a
  /// removed one, not a file elsewhere).
  bool InLibrary(const std::string& FileName) const;

  /// Every bank: the demo bank first (when its file exists), then the
  /// learner's banks by name. InUse marks the one of that path. Facts come
  /// from Library.json while the file's size and time are those recorded,
  /// else they are read (ReadBankFacts) and recorded. Never throws for a
  /// bank that cannot be read: its Fault says why.
  std::vector<TBankEntry> Banks(const std::string& InUse);
  /// The removed banks, newest first.
  std::vector<TRemovedBank> Removed() const;

  /// The bank file of that name (letter case ignored; the demo bank's
  /// AppInfo name too), "" when there is none.
  std::string FileOf(const std::string& Name);

  /// The bank to open at start: the one Library.json names when its file is
  /// still there, else the demo bank. Why another was not taken (the file
  /// gone, Library.json damaged) is put in Note, "" otherwise.
  std::string ChosenFile(std::string& Note) const;
  /// Records that the program works on FileName now: its last use, its facts
  /// and, when Remember, that it is the one to open at the next start.
  /// Library.json is written through a temporary file; a failure to write it
  /// throws EBankLibrary and changes nothing else.
  void RecordUse(const std::string& FileName, bool Remember = true);
  /// Reads the facts of FileName again (after questions were imported into it).
  void RefreshFacts(const std::string& FileName);

  /// Makes an empty bank Data/Banks/<Name>.db (every table, one AppInfo row,
  /// no question; header locked like a bank no program works on) and returns
  /// its path. Name is trimmed and checked (BankNameFault, and not taken by
  /// another bank). The file is written under a temporary name and only
  /// then given its own. Throws EBankLibrary.
  std::string Create(const std::string& Name);
  /// Gives the bank FileName (a learner's bank, in use or not) the name
  /// NewName, its automatic backups' folder with it, and returns its new path.
  /// The demo bank's name is its AppInfo's and cannot be changed. Throws
  /// EBankLibrary. The caller makes sure no other program works on it.
  std::string Rename(const std::string& FileName, const std::string& NewName);
  /// Puts the learner's bank FileName aside: its header locked, the file
  /// moved to Data/Banks/Removed/<name>-<yyyymmdd-hhnnss>.db and its
  /// automatic backups' folder to Data/Backups/Removed/ under the same name.
  /// Nothing is deleted. Returns the kept file. Throws EBankLibrary (the demo
  /// bank; a file that cannot be moved). The caller backs up the learner's
  /// data first and makes sure nobody works on the bank.
  std::string Remove(const std::string& FileName);
  /// Brings a removed bank back under its name (with its backups) and
  /// returns its path. Throws EBankLibrary when that name is taken now.
  std::string Restore(const std::string& RemovedFile);

 private:
  std::string home_;
};

/// Opens the bank FileName for the program instead of Globe's: it is
/// checked first (the journal a killed program left settled, the file's
/// header and every table and page, as at start), then its header is
/// unlocked, its AppInfo read, Globe->DbFileName switched and the caches of
/// the old bank dropped; the old bank is locked again at the end of the run
/// (Globe->LeftBanks). When the library holds it, the library records it as
/// the bank in use (Remember) and the day's automatic backup of the new bank
/// is made when due (a failure of that is only returned in Note). A bank
/// that fails a check throws EBankLibrary naming the file and the fault, and
/// the program stays on its bank. Call under the operation lock with no
/// window of the old bank left open.
void OpenLibraryBank(TBankLibrary& Library, const std::string& FileName, std::string& Note);

/// The learner's data of the bank FileName (not the bank in use) backed up
/// as an automatic backup of that bank; returns the backup's path. Throws
/// as MakeAutoBackup.
std::string BackUpBankNotInUse(const std::string& FileName);
