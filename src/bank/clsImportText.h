// clsImportText: the text of a file a teacher brings (a spreadsheet export, a
// quiz file), read as UTF-8 whatever encoding the file came in — UTF-8 or GBK,
// the two a Chinese office program writes.
#pragma once

#include <string>

/// A file's bytes read as text.
struct TImportText {
  bool Ok = false;
  std::string Text;      // UTF-8, without a byte-order mark
  std::string Encoding;  // "UTF-8" or "GBK"
  int BadLine = 0;       // when not Ok: the 1-based line of the first byte neither encoding reads
};

/// Decodes Bytes: a UTF-8 byte-order mark is dropped and the rest must be
/// UTF-8; text that is valid UTF-8 is taken as it is; anything else is read as
/// GBK as code page 936 has it (through GB18030, which holds all of GBK,
/// with code page 936's one-byte "€", 0x80). Fails, with the line of the
/// first unreadable byte, when the bytes are neither. Never throws.
TImportText DecodeImportText(const std::string& Bytes);

/// Every line break of Text (CR LF, LF or a lone CR) as CR LF: the break a
/// browser posts from a text area, so a multi-line short answer matches the
/// learner's reply, as in banks built from their readable source.
std::string CrLfBreaks(const std::string& Text);

/// Whether Text holds an HTML tag: "<", an optional "/", the name of an
/// element a formatted text uses (p, br, div, span, b, i, u, strong, em, sub,
/// sup, li, ul, ol, table, tr, td, th, h1…h6, img, a, font, pre, code, hr,
/// blockquote, …, any letter case) and then a blank, "/" or ">" closed by a
/// ">"; or an HTML comment "<!--". "a < b", "x<y>z" and "<未知>" are no tags.
bool HasHtmlTags(const std::string& Text);

/// HTML as the text a page shows when it escapes what it is given (the bank's
/// texts are shown escaped, so a tag would show as a tag): every tag of
/// HasHtmlTags removed, and a comment and the content of script and style with
/// it; <br> a line break, and a paragraph, list item, row, heading or other
/// block starts on a line of its own (one break between blocks however many
/// tags meet); blanks and raw line breaks in between count as one blank, as
/// a browser reads them, and blanks around a line break are dropped;
/// entities (&amp; &lt; &gt; &quot; &apos; &nbsp; the usual named marks and
/// &#NNN; &#xHH;) decoded, an unknown one left as it is. Line breaks are
/// CR LF; the result is trimmed. Never throws.
std::string HtmlToImportText(const std::string& Html);
