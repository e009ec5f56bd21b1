// clsCreateTest_Chapter: the page of a chapter practice — every question of
// the chapter, style by style in ascending StyleID.
#pragma once

#include <string>

/// The sections of the chapter's styles (ascending StyleID), each chosen with
/// the chapter and Extra ("" or " AND ..."); "" when nothing qualifies.
std::string BuildChapterSections(int CptID, const std::string& Extra);
/// The page of a chapter's sections, captioned with the chapter's name;
/// empty Sections abort with "此章节暂无试题。".
std::string ChapterPage(int CptID, const std::string& Sections);

class TCreateTest_Chapter {
 public:
  /// The finished page, captioned with the chapter's name. A chapter without
  /// any question aborts with "此章节暂无试题。" (no page).
  std::string CreateTest(int CptID);
};
