// clsWebCharset: which charset a page is in, and texts converted between it
// and the program's UTF-8 as a browser converts them.
#pragma once

#include <string>

/// The label of the page's charset: from the Content-Type header, else
/// from a <meta> of the page's first 4096 bytes, else UTF-8 when the bytes
/// are valid UTF-8, else GBK. GB2312 and its aliases read as GBK, as
/// browsers do.
std::string PageCharset(const std::string& ContentType, const std::string& Body);
/// A charset label as the system's converter knows it (upper case; GB2312
/// family -> GBK).
std::string NormaliseCharset(const std::string& Label);

/// Page bytes in Charset (a label from PageCharset) -> UTF-8.
/// EConvertError for a charset the system does not know.
std::string DecodePage(const std::string& Body, const std::string& Charset);
/// UTF-8 -> Charset for a form field; a character the charset cannot hold
/// becomes "&#N;", as a browser sends it.
std::string EncodeForForm(const std::string& Utf8, const std::string& Charset);
