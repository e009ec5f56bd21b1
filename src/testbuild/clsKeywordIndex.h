// clsKeywordIndex: the keyword index of a bank — per question, every text a
// keyword search looks at, folded and joined into one value, so that a search
// reads one compact column instead of joining and pattern-matching the
// question tables. It answers exactly what "LIKE '%keyword%' ESCAPE" answers
// over the same columns. The bank tools write it; a bank without it is
// searched by the plain query.
#pragma once

#include <string>

#include "storage/clsBankSchema.h"

struct sqlite3;

/// The table: [AllTestID] INTEGER PRIMARY KEY, [Body] BLOB.
inline constexpr const char* KeywordIndexTable = KeywordIndexTableName;

/// The folded form of a text as the index keeps it: ASCII letters in lower
/// case, every other byte as it is (LIKE ignores case for ASCII letters only).
std::string FoldKeywordText(const std::string& Text);

/// Drops and refills the index from the questions of Db, style by style as
/// the keyword search joins them (a style whose type is none of the seven is
/// left out: a search over such a bank aborts anyway). Runs in the caller's
/// transaction if one is open. Throws ESQLiteException on a database error.
void BuildKeywordIndex(sqlite3* Db);

/// True when Db holds the index table.
bool HasKeywordIndex(sqlite3* Db);

/// True when the index answers KeyWord exactly: not empty and without a NUL
/// byte (the byte that separates the texts in a body, and at which LIKE stops
/// reading a pattern).
bool KeywordIndexCanMatch(const std::string& KeyWord);

/// Registers lorvane_contains(Body, FoldedKeyword) on Db: 1 when the bytes
/// of the keyword occur in the body. Throws ESQLiteException when SQLite
/// refuses the function.
void RegisterKeywordMatch(sqlite3* Db);
