// clsStartup: start-up as the program runs it — choosing and preparing the
// installation folder, InitGlobe, and turning every fault on the way into a
// report the window can show (StartupReport()).
#pragma once

#include <string>

#include "storage/clsBankHealth.h"

/// Chooses the installation folder and starts: HomeOverride (--home) or
/// $LORVANE_HOME when given, used as it is; else the learner's folder
/// (LearnerDataHome) brought up to the shipped files (PrepareLearnerHome).
/// Then chooses the bank (ChooseStartBank with Bank, the --bank option),
/// checks Menu/ and the bank and runs InitGlobe on it. Start-up boxes
/// (ShowInfo) are collected in StartupReport().Messages and echoed on stderr;
/// a fault is recorded there with its file and cause, and printed on stderr
/// naming both. Never throws. Globe is set unless the fault is NoPages,
/// DbLocked, DamagedBank or Other.
void StartUp(const std::string& HomeOverride, const std::string& Bank = "");

/// The bank a start opens in the installation folder Home, with "/":
/// - Bank empty: the bank of the library chosen last (TBankLibrary::ChosenFile;
///   why another was taken goes to Note); the choice is the library's.
/// - Bank the name of a bank of the library (letter case ignored): that bank,
///   for this run; the library's choice for the next start stays as it was.
/// - else Bank as the path of a bank file ("~" and the system's spelling as a
///   typed path), used as it is and not added to the library.
/// "" with Note saying why when Bank names neither.
std::string ChooseStartBank(const std::string& Home, const std::string& Bank, std::string& Note);

/// The bank file StartUp opened ("" before StartUp, or when it stopped before).
const std::string& StartupBank();

/// Waits for the check of every page and table of the bank that StartUp
/// began once the bank was open (DescribeBankContentDamage); when it found
/// damage, frees Globe and records the fault DamagedBank, as StartUp does for
/// damage it finds itself. True when the run can go on (no fault). Call it
/// under the operation lock, before the main window shows the bank.
bool AwaitBankCheck();

/// The installation folder StartUp chose, with "/" ("" before StartUp).
const std::string& StartupHome();

/// True when Menu/ of the installation holds what the window needs (the
/// main page template and the host script).
bool PagesUsable(const std::string& Home);

/// Rebuilds a damaged bank (fault DamagedBank with a shipped bank) from the
/// shipped bank and the learner's data (RecoverBank: what the damaged file
/// still holds, else the newest automatic backup that restores), then runs
/// InitGlobe again. Throws (EInstallError, ESQLiteException, EInfoAbort) and
/// leaves the report as it was when that fails.
TRecoverResult RecoverDamagedBank();
