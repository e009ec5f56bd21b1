/*
 * Gives the fuzz targets a scratch folder made once per process with mkdtemp and removed at normal
 * exit, a file writer that aborts on any failure, and the sample bank read from the test data
 * folder into pairs of relative path and content.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

struct TScratch {
  std::string Path;
  TScratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lorvane-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    // The trailing slash lets callers append a file name by plain concatenation.
    Path = pattern + "/";
  }
  ~TScratch() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace

const std::string& FuzzScratchDir() {
  // A function-local static: made on the first call, and its destructor removes the folder at
  // normal exit.
  static TScratch scratch;
  return scratch.Path;
}

void FuzzWriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  // Closing before the check makes a failed final flush count as a write failure too.
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", Path.c_str());
    std::abort();
  }
}

std::string FuzzSampleBankDir() { return std::string(LORVANE_TEST_DATA_DIR) + "/bank-small"; }

TFixtureFileList FuzzSampleBankFiles() {
  namespace fs = std::filesystem;
  TFixtureFileList files;
  const fs::path root = FuzzSampleBankDir();
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Paths are stored relative to the bank root, in the same form as "chapters/c1.txt".
    files.emplace_back(fs::relative(e.path(), root).string(), ss.str());
  }
  return files;
}
