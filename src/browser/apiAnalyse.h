// apiAnalyse: the operations of the progress analysis window's view.
#pragma once

#include <string>

#include "browser/clsApi.h"

/// OpenAnalysis   {}             -> the entry of "[analyse]": opens the window
///                                  (its args are its state, below).
/// analyse.state  {window}       -> state
/// analyse.change {window, tab}  -> state of the subject tab chosen (0: all
///                                  questions); a tab the window has not got
///                                  is a bad request.
/// analyse.study  {window, reload?} -> study: the pages beside the line,
///                                  read on first use or when reload is true
/// analyse.plan   {window, date, target} -> study after storing the exam date
///                                  and target; a bad field gets its box and
///                                  changes nothing
/// analyse.practise {window, kind: "cell"|"chapter"|"today", index} -> {test}:
///                                  the questions not yet mastered of a cell or
///                                  chapter of the study, or today's mix
/// analyse.plancaption {}        -> {text, detail}: "今日计划：新题 N，错题 M" and
///                                  the main page's line "新题 N，错题 M", read
///                                  only when the learner's data or the day changed
/// OpenTodayPlan  {}             -> the entry of "[todayplan]": today's mix as a
///                                  test {test}, or the window on its plan page
///                                  when no exam date lies ahead
/// The view closes itself ("关闭"); the host's form.close forgets the window.
///
/// state: {caption, pages: [{id, caption}], page, study?, btnCancelCaption, tabs: [name], tabIndex,
///         list: {width, columns: [{caption, width}], itemIndex,
///                rows: [{caption, subItem}] (the last row is the average)},
///         chart: {title, axisFormat, bandColor, points: [{x, y}]}}
/// A point's x is the day as a date value (days since 1899-12-30), y its
/// rate in percent; the points come in ascending order of x.
void RegisterAnalyseOperations(TApiRegistry& Registry);

/// The line under the main page's "今日计划" (PlanDetail): "新题 N，错题 M" or
/// what stands in the way; what the entry does when the bank cannot be read.
std::string MainPageTodayPlan();
