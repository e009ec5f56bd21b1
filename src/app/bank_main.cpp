// lorvane-bank: builds a question bank from its readable source, checks a
// bank, imports questions from spreadsheets and quiz files, exports a bank as
// a spreadsheet, or generates a large bank for benchmarks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bank/clsBankCheck.h"
#include "bank/clsBankExport.h"
#include "bank/clsBankImport.h"
#include "bank/clsImportFormats.h"
#include "bank/clsBankSynth.h"
#include "bank/clsBankWriter.h"
#include "platform/clsPlatformConsole.h"

// Exit status: 0 success, 1 faults found, 2 wrong usage.
constexpr int kWrongUsage = 2;

// Builds with the locked header unless --unlocked was given. Every fault is printed to stderr,
// located against the source folder Src, and any fault at all gives exit status 1 with a note that
// Out was not written.
static int RunBuild(const std::string& Src, const std::string& Out, const std::string& Images, bool Unlocked) {
  TBankBuildOptions options;
  options.ImagesDir = Images;
  options.Lock = !Unlocked;
  TBankFaults faults = BuildBank(Src, Out, options);
  for (const TBankFault& f : faults) std::fprintf(stderr, "%s\n", FormatBankFault(f, Src).c_str());
  if (!faults.empty()) {
    std::fprintf(stderr, "lorvane-bank: %zu fault(s); %s not written\n", faults.size(), Out.c_str());
    return 1;
  }
  return 0;
}

// An empty Images lets CheckBank pick its default folder. Faults go to stdout because they are
// what this command produces, and one or more of them gives status 1.
static int RunCheck(const std::string& Db, const std::string& Images) {
  TBankCheckOptions options;
  options.ImagesDir = Images;
  TBankFaults faults = CheckBank(Db, options);
  for (const TBankFault& f : faults) std::printf("%s\n", FormatBankFault(f).c_str());
  return faults.empty() ? 0 : 1;
}

// The casts keep their values because the parser limits --questions to 0..100000000 and --seed to
// 0..0xFFFFFFFF. Only the writing is timed. This always returns 0, and a failing write reaches
// main as an exception, which gives 1.
static int RunSynth(const std::string& Out, long long Questions, long long Seed, bool Unlocked) {
  TBankSynthOptions options;
  options.Questions = static_cast<int>(Questions);
  options.Seed = static_cast<uint32_t>(Seed);
  options.Lock = !Unlocked;
  auto start = std::chrono::steady_clock::now();
  WriteSynthBank(Out, options);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The error_code form of file_size does not throw, so an unreadable output is reported as 0.0
  // MB. A 2500000-byte bank, for example, prints 2.5 MB.
  std::error_code ec;
  auto size = std::filesystem::file_size(Out, ec);
  std::fprintf(stderr, "lorvane-bank: %lld questions written to %s in %.2f s (%.1f MB)\n", Questions, Out.c_str(),
               seconds, ec ? 0.0 : static_cast<double>(size) / 1e6);
  return 0;
}

// Files is taken by value because the output name may be popped off its end. An unknown format is
// a usage error (status 2) before anything is read.
static int RunImport(const std::string& Format, std::vector<std::string> Files, const std::string& Into, bool SkipBad,
                     bool Unlocked, const TImportDefaults& Defaults) {
  if (!IsImportFormat(Format)) {
    std::fprintf(stderr,
                 "lorvane-bank import: unknown format \"%s\" (csv, tsv, gift, aiken, text, docx, xlsx or auto)\n",
                 Format.c_str());
    return kWrongUsage;
  }
  TImportOptions options;
  options.Into = !Into.empty();
  options.SkipBad = SkipBad;
  options.Lock = !Unlocked;
  std::string db = Into;
  // Without --into, the last name is the bank to write: "a.csv b.csv out.db" imports a.csv and
  // b.csv into out.db. A single name would leave nothing to import, so it is a usage error.
  if (!options.Into) {
    if (Files.size() < 2) {
      std::fprintf(stderr, "lorvane-bank import: give FILE... OUT_DB, or FILE... --into DB\n");
      return kWrongUsage;
    }
    db = Files.back();
    Files.pop_back();
  }
  TImportSet set;
  // All input is read, and its faults, unmapped items and notes are collected into set, before
  // ImportIntoBank touches the bank.
  ReadImportFiles(Format, Files, Defaults, set);
  // Faults first, then the items no type holds, then what was passed over on
  // purpose, each with its file and line.
  for (const TBankFault& f : set.Faults) std::fprintf(stderr, "%s\n", FormatBankFault(f).c_str());
  for (const TBankFault& f : set.Unmapped) std::fprintf(stderr, "%s\n", FormatBankFault(f).c_str());
  for (const TBankFault& f : set.Notes) std::fprintf(stderr, "%s\n", FormatBankFault(f).c_str());
  // Faults of the write itself come after the reading faults, so the order on stderr follows the
  // order of the work.
  TImportResult result = ImportIntoBank(db, set, options);
  for (const TBankFault& f : result.Faults) std::fprintf(stderr, "%s\n", FormatBankFault(f).c_str());
  const std::string report = FormatImportReport(set, result, db, options);
  // The report goes to stdout and the status is 0 only when the bank was written. Otherwise both
  // point to failure: stderr and status 1.
  std::fputs(report.c_str(), result.Written ? stdout : stderr);
  return result.Written ? 0 : 1;
}

// Only csv is accepted. The count ExportBankCsv returns is printed, and failures reach main as
// exceptions.
static int RunExport(const std::string& Format, const std::string& Db, const std::string& Out) {
  if (Format != "csv") {
    std::fprintf(stderr, "lorvane-bank export: unknown format \"%s\" (csv)\n", Format.c_str());
    return kWrongUsage;
  }
  const int n = ExportBankCsv(Db, Out);
  std::printf("lorvane-bank: %d question(s) exported to %s\n", n, Out.c_str());
  return 0;
}

int main(int argc, char** argv) {
  UseUtf8Console();
  TUtf8Arguments args(argc, argv);
  CLI::App app{
      "Builds a question bank from its readable source (docs/bank-format.md), checks a bank,\n"
      "imports and exports questions (docs/import-export.md), or generates a large one.\n"
      "Banks are written with the locked header unless --unlocked is given.\n"
      "Exit status: 0 success, 1 faults found, 2 wrong usage.",
      "lorvane-bank"};
  // A path such as /home/x/bank.db is an argument, never a "/option" switch.
  app.allow_windows_style_options(false);
  // With CLI11, a value of 1 makes exactly one subcommand both required and allowed. This is why
  // the dispatch below can fall through to synth.
  app.require_subcommand(1);
  // These variables are shared between subcommands: images serves build, check and import, out
  // serves build, synth and export. Only one subcommand is parsed, so they never clash.
  std::string src, out, db, images;
  bool unlocked = false;
  // seed stays 1 when --seed is not given.
  long long questions = 0, seed = 1;
  std::string format, into, subject, chapter;
  std::vector<std::string> files;
  bool skipBad = false;

  CLI::App* build = app.add_subcommand("build", "read the source and write the bank");
  build->add_option("SRC_DIR", src, "the source folder")->required();
  build->add_option("OUT_DB", out, "the bank to write")->required();
  build->add_option("--images", images, "where pictures not in SRC_DIR/images are looked up");
  build->add_flag("--unlocked", unlocked, "write the standard SQLite header");

  CLI::App* check = app.add_subcommand("check", "print the faults of a bank (locked or not), one per line");
  check->add_option("DB", db, "the bank")->required();
  check->add_option("--images", images,
                    "where pictures are looked up (default: Menu/TestImages beside the DB's folder)");

  CLI::App* synth = app.add_subcommand("synth", "write a generated bank of N questions of all seven types");
  synth->add_option("--questions", questions, "N")->required()->check(CLI::Range(0LL, 100000000LL));
  synth->add_option("OUT_DB", out, "the bank to write")->required();
  synth->add_option("--seed", seed, "the seed of the generator")->check(CLI::Range(0LL, 0xFFFFFFFFLL));
  synth->add_flag("--unlocked", unlocked, "write the standard SQLite header");

  CLI::App* import = app.add_subcommand(
      "import",
      "add questions from CSV/TSV (UTF-8 or GBK), GIFT, Aiken, text or Word files to a new bank or, with --into, "
      "to an existing one (docs/import-export.md)");
  import->add_option("FORMAT", format, "csv, tsv, gift, aiken, text, docx, xlsx or auto")->required();
  import->add_option("FILES", files, "FILE... OUT_DB (or FILE... with --into DB)")->required();
  import->add_option("--into", into, "add to this bank instead of writing a new one");
  import->add_flag("--skip-bad", skipBad, "import the sound questions even when others have faults");
  import->add_option("--subject", subject, "GIFT/Aiken/text: the subject (default 导入题目)");
  import->add_option("--chapter", chapter, "GIFT/Aiken/text: the chapter (default: the file's name)");
  import->add_option("--images", images,
                     "Word: the folder the pictures are saved in (Menu/TestImages of the installation); "
                     "without it they are only named");
  import->add_flag("--unlocked", unlocked, "a new bank gets the standard SQLite header");

  CLI::App* exportCmd = app.add_subcommand("export", "write every question of a bank as CSV (UTF-8 with BOM)");
  exportCmd->add_option("FORMAT", format, "csv")->required();
  exportCmd->add_option("DB", db, "the bank")->required();
  exportCmd->add_option("OUT", out, "the file to write")->required();

  // app.exit prints the help or the parse fault with the usage. Help yields 0, and every other
  // parse outcome is mapped to 2, whatever code CLI11 itself returns.
  try {
    app.parse(args.Count(), args.Values());
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : kWrongUsage;
  }
  // Any std::exception from a command becomes one line on stderr and status 1, the same status as
  // faults found.
  try {
    if (build->parsed()) return RunBuild(src, out, images, unlocked);
    if (check->parsed()) return RunCheck(db, images);
    // The import defaults are given in the order subject, chapter, images.
    if (import->parsed()) return RunImport(format, files, into, skipBad, unlocked, {subject, chapter, images});
    if (exportCmd->parsed()) return RunExport(format, db, out);
    // Reached only when synth was parsed, because exactly one subcommand is required.
    return RunSynth(out, questions, seed, unlocked);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lorvane-bank: %s\n", e.what());
    return 1;
  }
}
