// apiWrongBook: the operations of the notebook window (frmWrongBook.js), of
// "今日复习" on the main page and of "错题重做" of a saved test.
#pragma once

#include <string>

#include "browser/clsApi.h"

/// OpenWrongBook   {}                -> the entry of "[wrongbook]": opens "错题本".
/// OpenTodayReview {}                -> the entry of "[todayreview]": today's due
///                                      entries as one test {test}; none due: the box.
/// wrongBook.reload  {window}        -> state, the notebook read again
/// wrongBook.subject {window, index} -> state; the subject filter
/// wrongBook.chapter {window, index} -> state; the chapter filter
/// wrongBook.removed {window, checked} -> state; open entries / the ones taken out
/// wrongBook.select  {window, index} -> state; the list's selection (-1 none)
/// wrongBook.toggle  {window}        -> state; takes out / puts back the selected entry
/// wrongBook.retake  {window}        -> {test}; the listed entries as a test window
/// wrongBook.review  {window}        -> {test}; today's due entries as a test window
/// wrongBook.mastery {window, text}  -> state; stores the mastery count (box when refused)
/// wrongBook.csv     {window}        -> {name, text}: the listed entries as CSV
/// wrongBook.print   {window}        -> {html}: the listed entries as a printable page
/// wrongBook.retakehistory {history} -> {test}; the test's questions still in the notebook
/// wrongBook.reviewcaption {}        -> {text, detail}: "今日复习 N 题" and the
///                                      main page's line "待复习 N 题", read from
///                                      the bank only when the learner's data
///                                      (or the day) changed
void RegisterWrongBookOperations(TApiRegistry& Registry);

/// The line under the main page's "今日复习" (TodayReviewDetail), or what the
/// entry does when the notebook cannot be read.
std::string MainPageTodayReview();
