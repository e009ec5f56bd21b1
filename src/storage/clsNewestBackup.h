// clsNewestBackup: the automatic backup a damaged bank can be rebuilt from.
#pragma once

#include <string>

struct TNewestBackup {
  std::string FileName;  // "" when there is none
  std::string Moment;    // "yyyy-mm-dd hh:nn:ss" from its name
};

/// The newest automatic backup of the bank DbFileName (the files
/// auto-yyyymmdd-hhnnss.bib in Backups/ beside the bank); empty when none.
TNewestBackup NewestAutoBackup(const std::string& DbFileName);
