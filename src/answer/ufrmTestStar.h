// ufrmTestStar: the star rating dialog "星级评定" — five levels as radio
// buttons; a click on a level is the answer (there is no OK button).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/ufrmBaseModalForm.h"

class TfrmTestStar : public TfrmBaseForm {
 public:
  TfrmTestStar();
  const char* ClassName() const override { return "TfrmTestStar"; }

  static constexpr const char* WindowCaption = "星级评定";
  static constexpr const char* PageCaption = "星级评定";
  static constexpr int LevelCount = 5;
  /// Captions of rbOneStar ... rbFiveStar (tags 1 ... 5).
  static constexpr const char* LevelCaptions[LevelCount] = {"☆", "☆☆", "☆☆☆", "☆☆☆☆", "☆☆☆☆☆"};
  static constexpr const char* LevelControls[LevelCount] = {"rbOneStar", "rbTwoStar", "rbThreeStar", "rbFourStar",
                                                            "rbFiveStar"};

  /// Every level's click: ChosenStar <- Tag, the dialog closes with OK. A tag
  /// outside 1 ... 5 is a programming error.
  void rbOneStarClick(int Tag);

  uint8_t Checked = 0;     // the level marked when the dialog opens (0: none)
  uint8_t ChosenStar = 0;  // the level clicked
  TModalResult ModalResult = mrNone;

  // What the dialog rates, for the operation that finishes it.
  int AllTestID = 0;
  std::string TestWindow;  // id of the test window that asked
};

/// A star level as stars: 1 to 5 "★" that many times, a larger level "★"
/// and its number, 0 or less "" (no star).
std::string StarLevelText(int Level);

/// Opens the star dialog (through the test window's presenter) with Level
/// marked when it is 1 ... 5. The answer arrives as a click (rbOneStarClick);
/// a dialog closed without a click changes nothing.
std::shared_ptr<TfrmTestStar> AskStarLevel(uint8_t Level);
