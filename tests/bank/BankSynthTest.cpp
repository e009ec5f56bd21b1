// Tests of `synth`: generated banks are sound, repeatable and cover every type.
#include "bank/clsBankSynth.h"

#include <gtest/gtest.h>

#include <set>

#include "bank/clsBankCheck.h"
#include "support/FixtureBank.h"

// Two banks made from the same options must match question by question. 400 questions must reach
// every style type at least once, and the style count must stay within MaxBankStyles.
TEST(BankSynthTest, SameSeedSameBankAndEveryTypeCovered) {
  TBankSynthOptions o;
  o.Questions = 400;
  TBankSourceData a = MakeSynthBank(o), b = MakeSynthBank(o);
  std::set<ATestStyleType> types;
  size_t questions = 0;
  ASSERT_EQ(a.Chapters.size(), b.Chapters.size());
  for (size_t c = 0; c < a.Chapters.size(); ++c) {
    ASSERT_EQ(a.Chapters[c].Questions.size(), b.Chapters[c].Questions.size());
    for (size_t q = 0; q < a.Chapters[c].Questions.size(); ++q) {
      EXPECT_EQ(a.Chapters[c].Questions[q].Q, b.Chapters[c].Questions[q].Q);
      types.insert(a.Chapters[c].Questions[q].Type);
    }
    questions += a.Chapters[c].Questions.size();
  }
  EXPECT_EQ(questions, 400u);
  EXPECT_EQ(types.size(), static_cast<size_t>(ATestStyleTypeCount));
  EXPECT_LE(a.Styles.size(), static_cast<size_t>(MaxBankStyles));

  // Only the seed changes, so a different first question shows that the seed drives the generated
  // text.
  o.Seed = 2;
  EXPECT_NE(MakeSynthBank(o).Chapters[0].Questions[0].Q, a.Chapters[0].Questions[0].Q);
}

TEST(BankSynthTest, WrittenBankPassesCheck) {
  TFixtureDir dir;
  TBankSynthOptions o;
  o.Questions = 300;
  // The bank is written to disk and checked like a built one; each fault is reported separately,
  // so one run lists them all.
  WriteSynthBank(dir.Path() + "synth.db", o);
  TBankFaults faults = CheckBank(dir.Path() + "synth.db", {});
  for (const auto& f : faults) ADD_FAILURE() << FormatBankFault(f);
}
