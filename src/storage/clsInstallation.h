// clsInstallation: the learner's own installation folder and how it follows
// the files shipped with the program.
//
// The program ships its pages (Menu/) and a question bank (Data/Maindb.db,
// with Data/Maindb.edition naming its content) in a read-only folder. The
// learner's installation folder holds copies of both; the bank there is
// where tests, marks, settings and error reports are written, so it is
// never overwritten. A new edition of the shipped bank replaces it only
// after the learner's data has been backed up into a .bib beside it and
// restored into the new bank, the same way a learner would do it by hand.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

/// A fault of the installation that stops start-up: the message is Chinese
/// and names the path and the cause.
class EInstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The learner's installation folder of a desktop session
/// (PlatformLearnerDataFolder): $XDG_DATA_HOME/lorvane/ when that is an
/// absolute path, else $HOME/.local/share/lorvane/; on Windows
/// %APPDATA%/Lorvane/. "" when neither can be formed.
std::string LearnerDataHome();

/// The folder of the files shipped with the program at ExeDir, with "/":
/// $LORVANE_SHARE when set, else the first of <ExeDir>/ (a program shipped
/// in one folder with its files), <ExeDir>/../share/lorvane/ (an installed
/// program) and <ExeDir>/home/ (the build folder) that holds both
/// Menu/Model/Main.html and Data/Maindb.db. "" when none does.
std::string FindShippedFolder(const std::string& ExeDir);

/// The folder of the running executable, with "/".
std::string ExecutableFolder();

/// The edition of the bank in Folder: the text of Data/Maindb.edition
/// (trimmed), else "size:mtime" of Data/Maindb.db; "" without a bank.
std::string BankEdition(const std::string& Folder);

/// What PrepareLearnerHome did.
struct TPrepareResult {
  bool Created = false;               // the bank was copied in for the first time
  bool Upgraded = false;              // a new edition replaced the bank, data carried over
  std::string BackupFile;             // the .bib written before an upgrade
  std::vector<std::string> Messages;  // for the learner (Chinese), in order
};

/// Brings the learner's folder Home up to the shipped folder Shipped:
/// - Menu/: files missing or different (size or time) are copied from
///   Shipped; Menu/css/main.css is kept once it exists (display settings).
/// - Data/Maindb.db missing: copied from Shipped with its edition.
/// - Data/Maindb.edition differing from Shipped's: the learner's data is
///   backed up into Data/Maindb-<yyyymmdd-hhnnss>.bib, a fresh copy of the
///   shipped bank gets it back by restore, and only then replaces the bank;
///   the replaced bank stays as Data/Maindb.previous.db. A failure on the
///   way leaves the learner's bank as it was and adds a message.
/// - A bank without an edition file is the learner's own choice and is
///   never replaced.
/// - While another program works in Home (it holds the folder's shared lock,
///   taken here and kept until the process ends) the bank is not replaced;
///   a message says so and the next start tries again.
/// Uses Globe during an upgrade and frees it afterwards (call before
/// InitGlobe). Throws EInstallError when Home cannot be made or written, and
/// EBankFolderBusy (WaitForBankFolder) when another program keeps the folder
/// locked exclusively for longer than BankFolderWait().
TPrepareResult PrepareLearnerHome(const std::string& Home, const std::string& Shipped);

/// Copies the bank ShippedDb to Target (through a temporary file beside it,
/// so Target is never half-written) and, when BackupFile is not empty,
/// restores that .bib into it. Target must not exist. Throws EInstallError
/// or the restore's ESQLiteException; on a failure Target does not exist.
void InstallBankCopy(const std::string& ShippedDb, const std::string& Target, const std::string& BackupFile);

/// A text for the learner of what errno Err means for a file (Chinese for
/// the usual causes, the system's text otherwise).
std::string FileErrorText(int Err);

/// "yyyymmdd-hhnnss" of the local time, for the names of files kept aside.
std::string Stamp();
