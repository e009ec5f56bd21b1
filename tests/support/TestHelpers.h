// TestHelpers: small checks many suites share.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TLanDb_SQLite;

/// The message of the box-and-abort (EInfoAbort) that Action raises; empty
/// when Action ends normally. Any other exception passes through.
std::string AbortMessage(const std::function<void()>& Action);

/// Runs Sql (one or more statements) on the database file Db through a
/// connection of its own; an error fails the current test with SQLite's
/// message. For fixture rows and for learner rows a test sets up.
void ExecOnFile(const std::string& Db, const std::string& Sql);

/// The detail of each step of SQLite's plan for Sql on Db ("SCAN K",
/// "SEARCH A USING INTEGER PRIMARY KEY (rowid=?)"), outermost loop first.
/// For tests that a query walks the small table and looks up the big one.
std::vector<std::string> QueryPlanSteps(TLanDb_SQLite& Db, const std::string& Sql);

/// Every file in Dir, hidden ones included, in name order; empty when Dir
/// cannot be read.
std::vector<std::string> FolderFiles(const std::string& Dir);

/// Copies the files and folders of From into To (made when missing),
/// replacing files of the same name there. Throws std::runtime_error or
/// std::filesystem::filesystem_error on failure.
void CopyFolderOver(const std::string& From, const std::string& To);
