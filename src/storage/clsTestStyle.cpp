// clsTestStyle: style lookups through the process-wide cache of table Style.
#include "storage/clsTestStyle.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "shell/clsHash.h"
#include "shell/prg.h"

namespace {

// The cache and its lock. The web layer may create instances on different
// threads (one at a time), so every access goes through the lock.
std::mutex CacheLock;
// Null means the cache is not built yet or table Style was empty. All TTestStyle instances share
// it.
std::unique_ptr<THash<TTestStyleRec>> Cache;

}  // namespace

// Destroying any instance drops the shared cache, so the next lookup by any instance reads table
// Style again.
TTestStyle::~TTestStyle() { FreeCache(); }

void TTestStyle::FreeCache() {
  std::lock_guard<std::mutex> L(CacheLock);
  Cache.reset();
}

// Builds the cache when absent; the caller holds CacheLock.
static void BuildCache(TTestStyle& Db) {
  if (Cache) return;
  auto DS = Db.GetDataSet(
      "SELECT [StyleID],[Style],[Score],[Explain],[Type] FROM [Style] ORDER BY [Sortid] ASC, [StyleID] ASC");
  // Cache stays null here, so every later call queries the table again, and Lookup throws for each
  // StyleID.
  if (DS->RecordCount() == 0) return;  // nothing to cache: every lookup misses
  auto H = std::make_unique<THash<TTestStyleRec>>();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TTestStyleRec R;
    R.StyleID = DS->FieldByName("StyleID").AsInteger();
    R.Style = Trim(DS->FieldByName("Style").AsString());
    R.Score = DS->FieldByName("Score").AsFloat();
    R.Explain = Trim(DS->FieldByName("Explain").AsString());
    R.Type = Trim(DS->FieldByName("Type").AsString());
    // The key is the decimal text of StyleID, built with IntToStr just as Lookup builds it.
    H->Put(IntToStr(R.StyleID), R);
  }
  // Cache is set only after the loop, so an exception while reading leaves no half-filled cache
  // behind.
  Cache = std::move(H);
}

// The record is copied out while the lock is held, so callers never keep a pointer into a cache
// another thread may free.
TTestStyleRec TTestStyle::Lookup(int StyleID) {
  std::lock_guard<std::mutex> L(CacheLock);
  BuildCache(*this);
  const TTestStyleRec* R = Cache ? Cache->Find(IntToStr(StyleID)) : nullptr;
  if (!R) throw std::out_of_range(Format("表Style不存在[StyleID]=%d的数据", StyleID));
  return *R;
}

void TTestStyle::GetStyleIDs(TStyleIDArr& IDs) {
  std::lock_guard<std::mutex> L(CacheLock);
  BuildCache(*this);
  IDs.clear();
  if (!Cache) return;
  for (size_t I = 0; I < Cache->Count(); ++I) IDs.push_back(Cache->At(I).StyleID);
}

// Type is compared exactly against ATestStyleTypeNames, and the matching index becomes the enum
// value. For example, Type equal to ATestStyleTypeNames[2] gives value 2. No match aborts.
ATestStyleType TTestStyle::GetStyleType(int StyleID) {
  TTestStyleRec R = Lookup(StyleID);
  for (int T = 0; T < ATestStyleTypeCount; ++T)
    if (R.Type == ATestStyleTypeNames[T]) return static_cast<ATestStyleType>(T);
  ShowFmtAndAbort("对题型TYPE=%s不能进行判断，请检查表Style", R.Type);
}

std::string TTestStyle::GetStyleName(int StyleID) { return Lookup(StyleID).Style; }

double TTestStyle::GetStyleScore(int StyleID) { return Lookup(StyleID).Score; }

std::string TTestStyle::GetStyleExplain(int StyleID) { return Lookup(StyleID).Explain; }

// This reads the table directly, not the cache. Style is left untrimmed, and Explain and Type stay
// unset.
void TTestStyle::GetStyles(TTestStyleArr& Styles) {
  auto DS = GetDataSet("SELECT [StyleID],[Style],[Score] FROM [Style] ORDER BY [Sortid] ASC, [StyleID] ASC");
  if (DS->RecordCount() == 0) return;
  Styles.clear();
  for (DS->First(); !DS->Eof(); DS->Next()) {
    TTestStyleRec R;
    R.StyleID = DS->FieldByName("StyleID").AsInteger();
    R.Style = DS->FieldByName("Style").AsString();
    R.Score = DS->FieldByName("Score").AsFloat();
    Styles.push_back(std::move(R));
  }
}
