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

std::string StarLevelText(int Level) {
  if (Level <= 0) return "";
  // A bank edited by hand may hold more than the dialog offers: the number
  // tells it rather than a row of stars no one counts.
  if (Level > TfrmTestStar::LevelCount) return "★" + std::to_string(Level);
  std::string stars;
  for (int i = 0; i < Level; ++i) stars += "★";
  return stars;
}

std::shared_ptr<TfrmTestStar> AskStarLevel(uint8_t Level) {
  auto form = std::make_shared<TfrmTestStar>();
  if (Level >= 1 && Level <= TfrmTestStar::LevelCount) form->Checked = Level;
  const TTestWindowPresenter& presenter = TestWindowPresenter();
  if (presenter.Show) presenter.Show(form, TestStarViewScript);
  return form;
}
