// apiTestInfo: the operations of the exam documents viewer's view.
#pragma once

#include "browser/clsApi.h"

/// OpenTestInfo {}                   -> the entry of "[testinfo]": opens the
///                                      maximised window (its args are its
///                                      state; "error" when the documents
///                                      could not be listed).
/// testinfo.select   {window, node}  -> state; a node chosen (its page loads).
/// testinfo.toggle   {window, node}  -> state; a node's expander clicked.
/// testinfo.navigate {window, url}   -> {cancel, state}: a command link of the
///                                      page ([back], [forward], others refused).
/// testinfo.font     {window, direction: "+"|"-", sizes: [text]}
///                                   -> {sizes}: the style rules' new sizes.
/// testinfo.print    {window}        -> {toolBar, failMessage}
/// testinfo.close    {window}        -> {}; frees the tree, closes the window.
///
/// state: {caption, selected: id|null, btnPrintEnabled, pictures: [url by
///         index], indent, panel1Width, captions: {control: caption},
///         tree: [{id, text, picture, expanded, hasChildren, children}]}
void RegisterTestInfoOperations(TApiRegistry& Registry);
