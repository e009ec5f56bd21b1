// apiMain: the operations of the main window's view.
#pragma once

#include "browser/clsApi.h"

/// main.open     {}       -> {caption, width, height, look}; loads the main page
///                            into the frame WebBrowser1.
/// main.navigate {url}    -> {cancel}; runs the command of a link of the
///                            main page (see TfrmMain), as actions.
/// main.close    {}       -> {closed: true}; ends the program. The view asks
///                            "是否要退出系统？" first (main.navigate of
///                            "[close]" answers with that question).
/// main.leads    {}       -> {continueChapter, continueProgress, todayPlan,
///                            todayReview}: the lines under the entries at the
///                            top of the main page (ContinueText, PlanDetail,
///                            TodayReviewDetail), for the view to show again
///                            after a command.
/// form.close    {window} -> {}; forgets a kept window when its view closes.
/// The entry operations of the commands (TMainCommand::Entry) are looked up
/// in Registry when a command runs; a command whose entry is not registered
/// shows NotOpenMessage.
void RegisterMainOperations(TApiRegistry& Registry);

inline constexpr const char* NotOpenMessage = "该功能尚未开放。";
