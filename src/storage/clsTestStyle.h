// clsTestStyle: the question styles (table Style), with a process-wide cache
// that lives until any TTestStyle is freed.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// Lookups by StyleID read a cache built on first use from
/// "SELECT [StyleID],[Style],[Score],[Explain],[Type] FROM [Style] ...".
/// Freeing any instance drops the cache, so a changed Style table is seen by
/// the next instance. Instances may live on different threads, used one at a
/// time. A lookup of an id the table does not hold is a caller's error and
/// throws std::out_of_range.
class TTestStyle : public TLanBs_Main {
 public:
  TTestStyle() = default;
  ~TTestStyle() override;

  /// Every StyleID, in text order of the ids (1, 10, 2).
  void GetStyleIDs(TStyleIDArr& IDs);
  /// The type named by the style's Type; ShowFmtAndAbort
  /// "对题型TYPE=%s不能进行判断，请检查表Style" when it names none.
  ATestStyleType GetStyleType(int StyleID);
  std::string GetStyleName(int StyleID);
  double GetStyleScore(int StyleID);
  std::string GetStyleExplain(int StyleID);
  /// StyleID, Style (untrimmed) and Score of every style, by Sortid then
  /// StyleID, read from the table (not the cache). An empty table leaves
  /// Styles as it was.
  void GetStyles(TTestStyleArr& Styles);

  /// Drops the process-wide cache (as freeing an instance does).
  static void FreeCache();

 private:
  TTestStyleRec Lookup(int StyleID);
};
