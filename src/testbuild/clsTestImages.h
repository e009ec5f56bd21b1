// clsTestImages: turns the image marks of bank texts ("[name.gif]",
// "[name.jpg]", "[name.png]") into <img> tags pointing at the question-image
// folder.
#pragma once

#include <string>

/// Replaces the image marks of Text in place with "<img src='FOLDERNAME'/>".
/// Marks are found by their first ".gif]" (then ".jpg]", then ".png]") and
/// the nearest "[" at most 100 bytes before it; a ".gif]" without such a "["
/// stops the gif search, so later gif marks stay as text (jpg and png marks
/// are still replaced), and so on for each kind.
/// The file name is put in as written in the mark.
void ReplaceImageMarks(std::string& Text, const std::string& ImageFolder);

/// The image-mark replacement of the page builders. It reads nothing from
/// the bank, so it holds no connection of its own: a page is built by several
/// builders, and every connection opened costs the page time.
class TTestImages {
 public:
  /// ReplaceImageMarks with the URL of the image folder (GetImageURL()).
  void ReplaceImages(std::string& Text) const;
};
