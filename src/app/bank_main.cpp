// lorvane-bank: builds a question bank from its readable source, checks a
// bank, or generates a large one for benchmarks.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/clsBankCheck.h"
#include "bank/clsBankSynth.h"
#include "bank/clsBankWriter.h"

static const char* const Usage =
    "usage:\n"
    "  lorvane-bank build SRC_DIR OUT_DB [--images DIR] [--unlocked]\n"
    "      reads the source (docs/bank-format.md) and writes the bank; pictures of\n"
    "      image marks are looked up in SRC_DIR/images, then in DIR\n"
    "  lorvane-bank check DB [--images DIR]\n"
    "      prints the faults of a bank (locked or not), one per line; pictures are\n"
    "      looked up in DIR, by default in Menu/TestImages beside the DB's folder\n"
    "  lorvane-bank synth --questions N OUT_DB [--seed S] [--unlocked]\n"
    "      writes a generated bank of N questions of all seven types\n"
    "Banks are written with the locked header unless --unlocked is given.\n"
    "Exit status: 0 success, 1 faults found, 2 wrong usage.\n";

struct TBankArgs {
  std::vector<std::string> Positional;
  std::string Images;
  std::string Questions;
  std::string Seed;
  bool Unlocked = false;
  bool Bad = false;
};

static TBankArgs ParseArgs(int argc, char** argv) {
  TBankArgs a;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lorvane-bank: %s needs a value\n", s.c_str());
        a.Bad = true;
        return;
      }
      out = argv[++i];
    };
    if (s == "--images") value(a.Images);
    else if (s == "--questions") value(a.Questions);
    else if (s == "--seed") value(a.Seed);
    else if (s == "--unlocked") a.Unlocked = true;
    else if (s.size() > 1 && s[0] == '-') {
      std::fprintf(stderr, "lorvane-bank: unknown option %s\n", s.c_str());
      a.Bad = true;
    } else {
      a.Positional.push_back(s);
    }
  }
  return a;
}

static bool ParseCount(const std::string& text, long long max, long long& value) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoll(text);
  return value <= max;
}

static int RunBuild(const TBankArgs& a) {
  if (a.Positional.size() != 2 || !a.Questions.empty() || !a.Seed.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const std::string& src = a.Positional[0];
  const std::string& out = a.Positional[1];
  TBankBuildOptions options;
  options.ImagesDir = a.Images;
  options.Lock = !a.Unlocked;
  TBankFaults faults = BuildBank(src, out, options);
  for (const TBankFault& f : faults) std::fprintf(stderr, "%s\n", FormatBankFault(f, src).c_str());
  if (!faults.empty()) {
    std::fprintf(stderr, "lorvane-bank: %zu fault(s); %s not written\n", faults.size(), out.c_str());
    return 1;
  }
  return 0;
}

static int RunCheck(const TBankArgs& a) {
  if (a.Positional.size() != 1 || !a.Questions.empty() || !a.Seed.empty() || a.Unlocked) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TBankCheckOptions options;
  options.ImagesDir = a.Images;
  TBankFaults faults = CheckBank(a.Positional[0], options);
  for (const TBankFault& f : faults) std::printf("%s\n", FormatBankFault(f).c_str());
  return faults.empty() ? 0 : 1;
}

static int RunSynth(const TBankArgs& a) {
  long long questions = 0, seed = 1;
  if (a.Positional.size() != 1 || !a.Images.empty() || !ParseCount(a.Questions, 100000000, questions) ||
      (!a.Seed.empty() && !ParseCount(a.Seed, 0xFFFFFFFFLL, seed))) {
    std::fputs(Usage, stderr);
    return 2;
  }
  TBankSynthOptions options;
  options.Questions = static_cast<int>(questions);
  options.Seed = static_cast<uint32_t>(seed);
  options.Lock = !a.Unlocked;
  auto start = std::chrono::steady_clock::now();
  WriteSynthBank(a.Positional[0], options);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  auto size = std::filesystem::file_size(a.Positional[0], ec);
  std::fprintf(stderr, "lorvane-bank: %lld questions written to %s in %.2f s (%.1f MB)\n", questions,
               a.Positional[0].c_str(), seconds, ec ? 0.0 : static_cast<double>(size) / 1e6);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::string command = argv[1];
  TBankArgs args = ParseArgs(argc, argv);
  if (args.Bad) return 2;
  try {
    if (command == "build") return RunBuild(args);
    if (command == "check") return RunCheck(args);
    if (command == "synth") return RunSynth(args);
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(Usage, stdout);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lorvane-bank: %s\n", e.what());
    return 1;
  }
  std::fputs(Usage, stderr);
  return 2;
}
