// apiAnalyse: the operations of the progress analysis window's view.
#pragma once

#include "browser/clsApi.h"

/// OpenAnalysis   {}             -> the entry of "[analyse]": opens the window
///                                  (its args are its state, below).
/// analyse.state  {window}       -> state
/// analyse.change {window, tab}  -> state of the subject tab chosen (0: all
///                                  questions); a tab the window has not got
///                                  is a bad request.
/// The view closes itself ("关闭"); the host's form.close forgets the window.
///
/// state: {caption, btnCancelCaption, tabs: [name], tabIndex,
///         list: {width, columns: [{caption, width}], itemIndex,
///                rows: [{caption, subItem}] (the last row is the average)},
///         chart: {title, axisFormat, bandColor, points: [{x, y}]}}
/// A point's x is the day as a date value (days since 1899-12-30), y its
/// rate in percent; the points come in ascending order of x.
void RegisterAnalyseOperations(TApiRegistry& Registry);
