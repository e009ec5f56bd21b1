// PageCommand: "lorvane page", which prints the test page of a chapter, of a
// past test or of a random exam to standard output, for inspection and for
// printing worksheets.
#pragma once

#include <string>
#include <vector>

/// Args are those after "page":
///   --chapter CPTID              the chapter's practice page
///   --history HISTORYID          a past test shown again
///   --exam STYLEID:COUNT[,...]   a random exam, styles in the given order
///     [--range 0-4]              with a question range (1 new, 2 wrong,
///                                3 starred, 4 favourites)
///   [--menu-url URL]             the URL of Menu/ put into the page
///                                (default "/menu/"; e.g. file:///.../Menu/)
/// Start-up must be done (Globe set). Returns 0 and prints the page; a
/// message of the program ("此章节暂无试题。") or a failure (database, missing
/// template) goes to stderr with 1; wrong
/// arguments print the usage to stderr and return 2.
int RunPageCommand(const std::vector<std::string>& args);
