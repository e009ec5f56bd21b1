// apiChapter: the operations of the chapter practice window's view.
#pragma once

#include "browser/clsApi.h"

/// OpenChapterWindow {}           -> the entry of "[chaptertest]": opens the
///                                   window (its args are its state, below).
/// ContinueChapterPractice {}     -> the entry of "[continuepractice]" (继续练习):
///                                   the window as above, and when it chose the
///                                   chapter practised last, that chapter's test
///                                   docked at once.
/// chapter.state      {window}    -> state
/// chapter.mousedown  {window, node, button}
///                                -> state; node: a node id, or null outside
///                                   every node; button: the DOM button (0 left).
/// chapter.dblclick   {window}    -> state; starts the chosen chapter's test.
/// chapter.ok         {window}    -> state; "练习".
/// chapter.testsaved  {window}    -> state; the docked test was saved.
/// chapter.timer      {window}    -> {caption}; the one-second clock.
/// chapter.closequery {window}    -> asks "退出此次题库练习吗？"; Yes runs
///                                   chapter.close.
/// chapter.close      {window}    -> {}; closes the window and its test window.
///
/// state: {caption, panel3Caption, btnOKCaption, pictures: [url by index],
///         selected: id|null, tree: [{id, text, level, picture, expanded,
///         hasChildren, children: [...] (only while expanded)}]}
void RegisterChapterOperations(TApiRegistry& Registry);
