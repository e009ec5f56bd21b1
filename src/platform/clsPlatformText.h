// clsPlatformText: texts converted between charsets by the system's own
// converter, with every byte it cannot take handed back to the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

/// Called where the input cannot be converted: a byte sequence that is not a
/// character of the source charset (or is cut off at the end), or a character
/// the target charset cannot hold. Bad points at its first byte in the input,
/// Left is the number of input bytes from there to the end (at least 1), and
/// Out is the text converted so far, to which the handler may append a
/// replacement. Returns how many input bytes to skip (1..Left), or 0 to stop
/// the conversion there.
using TBadBytesHandler = std::function<size_t(const unsigned char* Bad, size_t Left, std::string& Out)>;

/// Converts Text from the charset From to the charset To, appending to Out.
/// Charset names are the common labels, case ignored: "UTF-8", "GBK"
/// (code page 936 with "€" at 0x80; also "GB2312", "CP936", "X-GBK"),
/// "GB18030", "BIG5", "SHIFT_JIS", "EUC-KR", "EUC-JP", "ISO-8859-1" ...
/// "ISO-8859-15", "WINDOWS-1250" ... "WINDOWS-1258", "KOI8-R", "UTF-16LE",
/// "UTF-16BE". Every piece the conversion cannot take goes to OnBad (see
/// TBadBytesHandler); a skip outside 1..Left counts as 1.
/// Returns false, with Out untouched, when either charset is not known;
/// true otherwise, also when OnBad stopped the conversion.
bool PlatformConvertCharset(const std::string& Text, const std::string& From, const std::string& To,
                            const TBadBytesHandler& OnBad, std::string& Out);

/// True when the system converts the charset Name (a label as above).
bool PlatformKnowsCharset(const std::string& Name);
