// clsTestImages: image marks to <img> tags.
#include "testbuild/clsTestImages.h"

#include "shell/prg.h"
#include "testbuild/PageURL.h"

// Bytes the character starting at Pos has in GBK: banks define the
// look-back for a picture mark in GBK bytes, whatever encoding we hold.
static size_t GbkCharLength(const std::string& Text, size_t Pos, size_t Len) {
  if (static_cast<unsigned char>(Text[Pos]) < 0x80) return 1;
  return GbkLength(Text.substr(Pos, Len));
}

// The mark ending in the first occurrence of Ending, or "" when there is none
// or no "[" lies within the 100 bytes before it.
static std::string FindMark(const std::string& Text, const char* Ending) {
  size_t End = Text.find(Ending);
  if (End == std::string::npos) return "";
  size_t EndLen = std::char_traits<char>::length(Ending);
  // Walk back character by character from the one before the ending.
  size_t Pos = End;
  size_t Examined = 0;
  while (Pos > 0 && Examined < 100) {
    size_t Start = Pos - 1;
    while (Start > 0 && (static_cast<unsigned char>(Text[Start]) & 0xC0) == 0x80) --Start;
    if (Text[Start] == '[') return Text.substr(Start, End + EndLen - Start);
    Examined += GbkCharLength(Text, Start, Pos - Start);
    Pos = Start;
  }
  return "";
}

void ReplaceImageMarks(std::string& Text, const std::string& ImageFolder) {
  for (;;) {
    std::string Mark = FindMark(Text, ".gif]");
    if (Mark.empty()) Mark = FindMark(Text, ".jpg]");
    if (Mark.empty()) Mark = FindMark(Text, ".png]");
    if (Mark.empty()) return;
    std::string FileName = Mark.substr(1, Mark.size() - 2);
    Text = ReplaceText(Text, Mark, Format("<img src='%s%s'/>", ImageFolder, FileName));
  }
}

void TTestImages::ReplaceImages(std::string& Text) const { ReplaceImageMarks(Text, GetImageURL()); }
