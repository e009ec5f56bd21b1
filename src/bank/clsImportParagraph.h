// clsImportParagraph: the text of a document as the question readers see it,
// whatever file it came from — the lines of a text file, the paragraphs of a
// Word file — with what only a formatted document can say: which characters
// are set in red (a bank's way of marking the right option) and which
// pictures stand in a paragraph.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct TImportParagraph {
  std::string Text;  // UTF-8, one line or paragraph, without its break
  int Line = 0;      // 1-based: the line of a text file, the paragraph of a Word file
  // Byte ranges [first, second) of Text set in red, in order, not overlapping.
  std::vector<std::pair<size_t, size_t>> Red;
  // Pictures anchored in the paragraph, in order: the file name each was
  // saved under (the name an image mark "[name.jpg]" gives), where it stands
  // in Text being unknown.
  std::vector<std::string> Pictures;
};
using TImportParagraphs = std::vector<TImportParagraph>;
