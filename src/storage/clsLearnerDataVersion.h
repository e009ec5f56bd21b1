// clsLearnerDataVersion: a counter of changes to the learner's data made by
// this process (a saved test, a restore, a change to the notebook), so that
// a figure derived from those data (the main page's review count) is read
// from the bank again only when something changed.
#pragma once

#include <cstdint>

/// The number of changes so far; starts at 1.
uint64_t LearnerDataVersion();
/// Counts one change (thread-safe). Call after the change is committed.
void LearnerDataChanged();
