// clsTestSource: the sources of questions (table Source).
#pragma once

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

class TTestSource : public TLanBs_Main {
 public:
  TTestSource() = default;

  /// SrcID and Source of every source, by Sortid then SrcID. An empty table
  /// leaves Sources as it was.
  void GetSources(TTestSourceArr& Sources);
};
