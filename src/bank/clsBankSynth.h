// clsBankSynth: `lorvane-bank synth` — a generated bank of any size for
// benchmarks and load tests.
#pragma once

#include <cstdint>
#include <string>

#include "bank/clsBankSource.h"

struct TBankSynthOptions {
  int Questions = 1000;  // AllTest rows (a group counts once)
  uint32_t Seed = 1;     // the same seed gives the same bank
  bool Lock = true;      // lock the header at the end, as a shipped bank is
};

/// A bank in memory: 3 sources, 8 subjects, one chapter per 250 questions (at
/// least 4), 8 styles covering all seven types, questions of every type with
/// Chinese-looking texts (groups of 2 to 5 items), an explanation for most
/// questions, a few exam documents; no image marks.
TBankSourceData MakeSynthBank(const TBankSynthOptions& Options);

/// Writes MakeSynthBank(Options) to OutDb the way `build` writes (temporary
/// file, one transaction, rename). Throws std::runtime_error or
/// ESQLiteException; OutDb is then left as it was.
void WriteSynthBank(const std::string& OutDb, const TBankSynthOptions& Options);
