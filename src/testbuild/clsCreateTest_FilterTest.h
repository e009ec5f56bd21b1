// clsCreateTest_FilterTest: the page of a chapter practised again through a
// filter (chosen styles, a question range).
#pragma once

#include <string>

#include "shell/dtTest.h"

class TCreateTest_FilterTest {
 public:
  /// As a chapter page, with the filter's condition on every style; styles
  /// left out by the filter simply yield nothing, so the sections stay
  /// numbered without gaps. Nothing left: aborts with "此章节暂无试题。".
  /// An unknown range aborts with "不能处理ATestRang=%d".
  std::string CreateTest(int CptID, const TTestFilter& Filter);
};
