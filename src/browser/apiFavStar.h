// apiFavStar: the operations of the favourite and starred question lists'
// views (frmTest_Fav.js, frmTest_Star.js), and the shared JSON of the paged
// question lists.
#pragma once

#include "browser/clsApi.h"
#include "windows/ufrmTest_Fav.h"

/// OpenFavList  {}                  -> the entry of "[favtest]": opens "精华试题".
/// OpenStarList {}                  -> the entry of "[starttest]": opens "星级试题".
/// favStar.state     {window}       -> state
/// favStar.tab       {window, index} -> state; tbcSubjectChange
/// favStar.page      {window, tag}  -> state; a paging button (Tag 1-4)
/// favStar.select    {window, index} -> state; the list's selection (-1 none)
/// favStar.unmark    {window}       -> {}; without a selected row the box, else
///                                     asks the confirmation; 是 runs
///                                     favStar.unmarkyes {window, index}
/// favStar.unmarkyes {window, index} -> state
/// favStar.ok        {window}       -> {}; the current page in a test window
///
/// state: {caption, tabs: [name], tabIndex, columns: [{caption, width}],
///         list: {id, rows: [{caption, title, style}], itemIndex},
///         lblPageInfo, paging: [{id, caption, tag, enabled}],
///         unmark: {id, caption, enabled}, btnOK: {caption, enabled},
///         btnCancel: {caption}, notices: [boxes to show after rendering]}
/// Registers the search's operations too (apiTestFind).
void RegisterFavStarOperations(TApiRegistry& Registry);

/// The parts of a list window's state shared with the search results.
nlohmann::json TestListState(const TfrmTestList& Form, const char* ListControl);
/// Moves the boxes the operation has shown so far into State["notices"], so
/// the view shows them over the list it has just drawn.
nlohmann::json WithNotices(TApiContext& Ctx, nlohmann::json State);
