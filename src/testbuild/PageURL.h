// PageURL: the address under which the browser reaches the page folder Menu/.
// Pages never carry file paths: "[LocalPath]" and the image folder of a built
// page are URLs below this one, so the style sheet, scripts and pictures load
// from the program's own server.
#pragma once

#include <string>

/// The URL of Menu/ as put into pages, always ending in "/". Default "/menu/".
std::string GetMenuURL();
/// Sets the URL of Menu/ for every page built afterwards ("/" is appended
/// when missing; an empty text restores the default). Set it at start-up,
/// before pages are built.
void SetMenuURL(const std::string& URL);
/// The URL of Menu/TestImages/: GetMenuURL() + "TestImages/".
std::string GetImageURL();

/// A local path as a file:// URL: bytes other than ASCII letters, digits and
/// "/-._~" percent-encoded, so blanks and Chinese folder names survive (for
/// pages a browser reads from files, such as a worksheet printed to PDF). A
/// path that starts with a drive ("C:\\x" or "C:/x") gives "file:///C:/x".
std::string FileURL(const std::string& Path);
