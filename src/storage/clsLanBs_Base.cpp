// clsLanBs_Base: the key operations of the table classes.
#include "storage/clsLanBs_Base.h"

#include <cassert>
#include <stdexcept>

#include "shell/prg.h"

// Base version for classes that make no keys: a debug build stops at the assert, and a release
// build throws instead of returning a key.
int TLanBs_Base::GetMaxID() {
  assert(false && "GetMaxID is only offered by table classes that make new keys");
  throw std::logic_error("GetMaxID is not offered by this table class");
}

void TLanBs_Base::DeleteByID(int) {
  assert(false && "DeleteByID is only offered by table classes that delete by key");
  throw std::logic_error("DeleteByID is not offered by this table class");
}

// MAX over an empty table still gives one row, holding NULL, which reads as empty text and so
// gives 0; keys 3 and 7 give 7.
int TLanBs_Base::GetTableMaxID(const std::string& Table, const std::string& Key) {
  auto DS = GetDataSet(Format("SELECT MAX([%s]) FROM [%s]", Key, Table));
  std::string Text = DS->RecordCount() > 0 ? Trim(DS->Fields(0).AsString()) : std::string();
  if (Text.empty()) return 0;
  return DS->Fields(0).AsInteger();
}
