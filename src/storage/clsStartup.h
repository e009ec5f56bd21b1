// clsStartup: start-up as the program runs it — choosing and preparing the
// installation folder, InitGlobe, and turning every fault on the way into a
// report the window can show (StartupReport()).
#pragma once

#include <string>

/// Chooses the installation folder and starts: HomeOverride (--home) or
/// $LORVANE_HOME when given, used as it is; else the learner's folder
/// (LearnerDataHome) brought up to the shipped files (PrepareLearnerHome).
/// Then checks Menu/ and the bank and runs InitGlobe. Start-up boxes
/// (ShowInfo) are collected in StartupReport().Messages and echoed on stderr;
/// a fault is recorded there with its file and cause, and printed on stderr
/// naming both. Never throws. Globe is set unless the fault is NoPages,
/// DbLocked, DamagedBank or Other.
void StartUp(const std::string& HomeOverride);

/// The installation folder StartUp chose, with "/" ("" before StartUp).
const std::string& StartupHome();

/// True when Menu/ of the installation holds what the window needs (the
/// main page template and the host script).
bool PagesUsable(const std::string& Home);

/// Rebuilds a damaged bank (fault DamagedBank with a backup and a shipped
/// bank) from the shipped bank and the newest automatic backup, then runs
/// InitGlobe again. Returns the name under which the damaged file was kept.
/// Throws (EInstallError, ESQLiteException, EInfoAbort) and leaves the
/// report as it was when that fails.
std::string RecoverDamagedBank();
