// ufrmTest_Find: the search dialog's subject list and its checks on OK.
#include "windows/ufrmTest_Find.h"

#include "shell/prg.h"
#include "storage/clsTestSubject.h"

size_t Utf8CharCount(const std::string& Text) {
  size_t n = 0;
  for (unsigned char c : Text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

TfrmTest_Find::TfrmTest_Find() {
  Caption = WindowCaption;
  ClientWidth = 420;
  ClientHeight = 236;
}

void TfrmTest_Find::FormCreate() {
  TTestSubjectArr subjects;
  TTestSubject().GetSubjects(subjects);
  ListSubjects(subjects);
}

void TfrmTest_Find::ListSubjects(const TTestSubjectArr& ASubjects) {
  Subjects = ASubjects;
  // Each newly listed subject starts checked, so pressing OK at once searches all of them.
  lvSubjectRangeChecked.assign(Subjects.size(), true);
  PageControl1ActivePage = 0;
}

void TfrmTest_Find::edtKeyWordKeyDown(int Key) {
  if (Key == fkEnter) btnOKClick();
}

void TfrmTest_Find::btnOKClick() {
  TTest_FindOptionRec option;
  option.KeyWord = Trim(edtKeyWordText);
  // The keyword is trimmed first, so surrounding spaces do not count toward the two characters.
  if (Utf8CharCount(option.KeyWord) < static_cast<size_t>(MinKeyWordChars)) throw ETestFindError(ShortKeyWordMessage);

  for (size_t i = 0; i < Subjects.size(); ++i)
    if (i < lvSubjectRangeChecked.size() && lvSubjectRangeChecked[i]) option.Subjects.push_back(Subjects[i]);
  // Options is 1 when every listed subject is checked and 3 when only some are.
  option.Options = option.Subjects.size() == Subjects.size() ? 1 : 3;

  if (option.Subjects.empty()) ShowInfoAndAbort(NoSubjectMessage);
  // Option is assigned only after both checks pass, so a refused OK leaves the previous value.
  Option = option;
  ModalResult = mrOK;
}
