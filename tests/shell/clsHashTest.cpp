// Tests of THash, the sorted keyed list.
#include "shell/clsHash.h"

#include <gtest/gtest.h>

#include "shell/dtTest.h"

TEST(THash, FindsIgnoringCaseAndKeepsTextOrder) {
  THash<TTestChapterRec> h;
  // Keys are ordered as text, not as numbers, so "10" sorts before "2".
  for (int id : {2, 10, 1}) h.Put(std::to_string(id), TTestChapterRec{id, "章" + std::to_string(id), 0});
  h.Put("Key", TTestChapterRec{99, "k", 0});
  ASSERT_EQ(h.Count(), 4u);
  EXPECT_EQ(h.KeyAt(0), "1");
  EXPECT_EQ(h.KeyAt(1), "10");
  EXPECT_EQ(h.KeyAt(2), "2");
  ASSERT_NE(h.Find("KEY"), nullptr);
  EXPECT_EQ(h.Find("key")->CptID, 99);
  EXPECT_EQ(h.Find("3"), nullptr);

  // Find ignores case, and Put with a key that is already present replaces the entry in place, so
  // Count stays 4.
  h.Put("10", TTestChapterRec{10, "新", 5});  // replaces, no second entry
  EXPECT_EQ(h.Count(), 4u);
  EXPECT_EQ(h.Find("10")->Chapter, "新");
}
