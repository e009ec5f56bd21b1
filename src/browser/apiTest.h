// apiTest: the operations of the test window's view (frmTest.js), of its
// result window and of its star dialog, and how these windows reach the
// browser (the presenter of ufrmTest).
//
// Every page operation the view must run on the test page comes back as the
// action {"kind":"testpage","window":id,"ops":[{"op":"ShowAllAnswers",...}]};
// the self-judgement panels of the 简答题 of a marked test come as the op
// {"op":"SelfJudge","replace":bool,"items":[{question,reply,panel,marker,
// reference,state,stateText}],"captions":{...}} and go with
// {"op":"RemoveJudgements"};
// a window that waits for another to close, as {"kind":"testwait","window":id}
// (with "test": the test window whose result it is, which a result closed by
// "错题重做" marks for {"kind":"testretake","window":testId}, the action after
// the save question that then calls test.retakewrong);
// a docked test window is shown with {"kind":"testdock","window":id,"host":
// hostId,"control":domId,"args":{...}} and tells its host with
// {"kind":"testevent","window":id,"host":hostId,"control":domId,"event":
// "WM_TESTCLOSE"|"WM_TESTSAVED"} (frmTest.js handles all five).
#pragma once

#include "browser/clsApi.h"

/// test.openchapter {cptid}                -> {window}: the chapter's practice
///                                            page in a new modal test window.
/// test.navigate {window, url, postData}   -> {cancel, url}: a command link or
///                                            the submission (postData: the raw
///                                            urlencoded body, "" for a link).
/// test.save     {window}                  -> {historyID} (0: nothing waited);
///     a database failure answers {historyID: 0, failed: true} and asks
///     SaveFailedQuestion, whose 是 calls test.save again
/// test.judge    {window, question, right} -> {judged}: the learner's 对
///     (right true) or 错 of the 简答题 AllTestID question of the latest
///     marking, before or after its save; the page gets the marker's colour
///     and the question's panel. A database failure keeps the earlier
///     judgement, says why in a box and answers {judged: false}
/// test.retakewrong {window}               -> {test}: the questions the latest
///     marking found wrong as a new test window "错题重做"; none: the box
/// test.ok       {window}                  -> {}: "批阅试题"
/// test.showall  {window}                  -> {btnShowAllAnswer}
/// test.retest   {window}                  -> {}: asks, then test.reset
/// test.reset    {window}                  -> {}
/// test.print    {window}                  -> {}
/// test.filter   {window}                  -> {question}: the view then opens
///                                            the filter dialog and asks
/// test.applyfilter {window, filter}       -> {}
/// test.font     {window, direction, sizes} -> {sizes}
/// test.tick     {window}                  -> {caption}
/// test.close    {window}                  -> {closed}: docked closes at once
///                                            (WM_TESTCLOSE), modal asks first
/// test.closeyes {window}                  -> {}
/// star.choose   {window, tag}             -> {}: a level of the star dialog
/// Installs the presenter of the test windows.
void RegisterTestOperations(TApiRegistry& Registry);
