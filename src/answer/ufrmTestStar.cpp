// ufrmTestStar: the star rating dialog and its opening.
#include "answer/ufrmTestStar.h"

#include <cassert>

#include "answer/ufrmTest.h"

TfrmTestStar::TfrmTestStar() {
  Caption = WindowCaption;
  ClientWidth = 366;
  ClientHeight = 121;
}

void TfrmTestStar::rbOneStarClick(int Tag) {
  assert(Tag >= 1 && Tag <= LevelCount && "ufrmTestStar: the levels are tagged 1 to 5");
  ChosenStar = static_cast<uint8_t>(Tag);
  ModalResult = mrOK;
}

std::shared_ptr<TfrmTestStar> AskStarLevel(uint8_t Level) {
  auto form = std::make_shared<TfrmTestStar>();
  if (Level >= 1 && Level <= TfrmTestStar::LevelCount) form->Checked = Level;
  const TTestWindowPresenter& presenter = TestWindowPresenter();
  if (presenter.Show) presenter.Show(form, TestStarViewScript);
  return form;
}
