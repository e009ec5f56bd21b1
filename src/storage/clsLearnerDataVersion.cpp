// clsLearnerDataVersion: the change counter of the learner's data.
#include "storage/clsLearnerDataVersion.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_version{1};
}  // namespace

uint64_t LearnerDataVersion() { return g_version.load(); }

void LearnerDataChanged() { g_version.fetch_add(1); }
