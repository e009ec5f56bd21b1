// BankRows: every row of a query on a bank file, for the bank tool's tests.
#pragma once

#include <string>
#include <vector>

#include "bank/clsBankStmt.h"
#include "storage/clsLanDb_SQLite.h"

/// Every row of SQL on the bank at db, its columns joined by "|".
inline std::vector<std::string> Rows(const std::string& db, const std::string& sql) {
  TLanDb_SQLite conn(db);
  TBankStmt s(conn.Handle(), sql);
  std::vector<std::string> rows;
  while (s.Step()) {
    std::string row;
    for (int c = 0; c < s.Columns(); ++c) row += (c ? "|" : "") + s.Text(c);
    rows.push_back(row);
  }
  return rows;
}
