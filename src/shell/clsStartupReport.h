// clsStartupReport: what start-up has to tell the learner, kept until the
// program's window is there to show it.
#pragma once

#include <string>
#include <vector>

/// Why start-up could not finish.
enum class TStartupFault {
  None,
  NoPages,       // Menu/ missing or unreadable: only a built-in page can be shown
  DbLocked,      // the bank cannot be opened for writing: the program ends
  AppInfoCount,  // AppInfo has more than one row: the window opens without its page
  DamagedBank,   // the bank cannot be read: a recovery page
  Other,         // anything else start-up threw
};

struct TStartupReport {
  /// Boxes of the start-up ("提示"), in order; shown once, in the first window.
  std::vector<std::string> Messages;
  TStartupFault Fault = TStartupFault::None;
  std::string FaultMessage;  // the box that tells the fault
  std::string File;          // the file or folder at fault
  std::string Cause;         // what is wrong with it (Chinese)
  std::string Backup;        // DamagedBank: the newest automatic backup, "" when none
  std::string BackupMoment;  // its moment "yyyy-mm-dd hh:nn:ss"
  std::string ShippedDb;     // DamagedBank: the shipped bank to start again from
  bool MessagesShown = false;

  bool Failed() const { return Fault != TStartupFault::None; }
};

/// The one report of this run. Written by start-up before the server runs,
/// afterwards only under the operation lock.
TStartupReport& StartupReport();
