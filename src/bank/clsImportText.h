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
