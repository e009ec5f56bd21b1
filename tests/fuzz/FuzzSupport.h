// FuzzSupport: what several fuzz targets share — a scratch folder that lives
// as long as the process, and the bank source the tests use as a base.
#pragma once

#include <string>

#include "support/FixtureBank.h"

/// A folder created once per process under $TMPDIR (or /tmp) and removed at
/// exit; ends with "/".
const std::string& FuzzScratchDir();

/// Writes Bytes to Path whole (truncating); aborts when it cannot, since a
/// target that silently fuzzes nothing is worse than one that stops.
void FuzzWriteFile(const std::string& Path, const std::string& Bytes);

/// The sample bank source of the tests (bank.ini, chapters/, images/, info/).
std::string FuzzSampleBankDir();
/// Its files as (relative path, content) pairs, for TFixtureBank.
TFixtureFileList FuzzSampleBankFiles();
