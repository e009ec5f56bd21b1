// The operations the views call, fed arbitrary arguments on the sample bank.
// An input is a short script, one operation per line: "NAME JSON" (the JSON
// may be empty). Windows opened by earlier lines are reachable by their ids
// "w1", "w2", ... as a view would address them. Operations that write files
// where their arguments say are left out: their paths are checked by their
// own tests, and a fuzzer must not write around the disk.
//
// Beyond crashes, an answer 500 that carries a JSON library message means an
// operation used an argument without checking it: a view's mistake must be
// answered 400 with a reason, so that is reported as a finding too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "browser/ApiList.h"
#include "browser/clsApi.h"
#include "feedback/ufrmPostInfo2Web.h"
#include "shell/clsGlobe.h"
#include "support/FixtureBank.h"
#include "FuzzSupport.h"

namespace {

TApiRegistry* g_registry = nullptr;

bool LeftOut(const std::string& Op) {
  return Op.rfind("backdata.", 0) == 0 || Op == "reportTestError.exportTo" || Op == "reportTestError.export";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Held for the whole run: Globe points at this installation.
  static TFixtureBank bank{TFixtureFiles(FuzzSampleBankFiles())};
  // A refused port answers at once, so report operations fail fast offline.
  Globe->AppInfo.ErrInfoUrl = "http://127.0.0.1:1";
  SetPostInfoTimeOut(200);
  g_registry = new TApiRegistry;
  RegisterAllOperations(*g_registry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(Data), Size));
  TFormStore forms;
  std::string line;
  for (int n = 0; n < 16 && std::getline(script, line); ++n) {
    const size_t sp = line.find(' ');
    const std::string op = line.substr(0, sp);
    const std::string body = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (LeftOut(op)) continue;
    TApiReply r = RunApiOperation(*g_registry, forms, op, body);
    if (r.StopRequested) break;
    if (r.Status == 500) {
      const std::string msg = r.Body.value("error", "");
      if (msg.rfind("[json.exception", 0) == 0) {
        std::fprintf(stderr, "operation %s answered 500: %s\n", op.c_str(), msg.c_str());
        std::abort();
      }
    }
  }
  return 0;
}
