// clsLanDataSet: the in-memory result set of a query (the row container that
// GetDataSet hands to its caller), with typed fields read from the current row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Field types of a result set, derived from the query's columns.
enum class TLanFieldType {
  ftLargeInt,  // 64-bit integer (declared INTEGER, or an integer value)
  ftFloat,     // declared NUMERIC/FLOAT/DOUBLE/REAL, or a float value
  ftMemo,      // long text: any other declared type, or a text/null value
  ftBlob,      // declared BLOB, or a blob value
  ftBoolean,   // declared BOOLEAN
};

// One stored value of a result set.
struct TLanValue {
  bool Null = true;
  int64_t Int = 0;
  double Float = 0;
  bool Bool = false;
  std::string Text;  // text, or the bytes of a blob
};

class TLanDataSet;

/// A column of a result set; reading it reads the current row. A field read
/// while the set is empty reads as NULL (empty text, 0, false).
class TLanField {
 public:
  const std::string& FieldName() const { return name_; }
  TLanFieldType DataType() const { return type_; }
  int Index() const { return index_; }

  bool IsNull() const;
  /// Integers in decimal, floats in their shortest form (4.5, 6), booleans as
  /// "TRUE"/"FALSE", blobs as their bytes, NULL as "".
  std::string AsString() const;
  /// Floats are rounded; texts are parsed (blanks allowed) and throw
  /// ESQLiteException "'%s' is not a valid integer value" when they are not
  /// integers; booleans give 1/0; NULL gives 0.
  int64_t AsLargeInt() const;
  int AsInteger() const { return static_cast<int>(AsLargeInt()); }
  /// Texts are parsed and throw ESQLiteException "'%s' is not a valid
  /// floating point value"; NULL gives 0.
  double AsFloat() const;
  /// Texts read as the stored booleans ("TRUE"/"FALSE" after upper-casing and
  /// trimming; else ESQLiteException "不能将'%s'转换为逻辑值"); numbers are
  /// true when not 0; NULL gives false.
  bool AsBoolean() const;

 private:
  friend class TLanDataSet;
  TLanField(const TLanDataSet* owner, int index, std::string name, TLanFieldType type)
      : owner_(owner), index_(index), name_(std::move(name)), type_(type) {}
  const TLanValue& Value() const;

  const TLanDataSet* owner_;
  int index_;
  std::string name_;
  TLanFieldType type_;
};

/// Rows of a finished query, walked with First/Next/Eof. The fields keep
/// their names and types also when there is no row.
class TLanDataSet {
 public:
  TLanDataSet() = default;
  TLanDataSet(const TLanDataSet&) = delete;
  TLanDataSet& operator=(const TLanDataSet&) = delete;

  int RecordCount() const { return static_cast<int>(rows_.size()); }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  /// Moves to the first row (Eof stays true on an empty set).
  void First() { pos_ = 0; }
  /// Moves to the next row; past the last row Eof becomes true and the
  /// fields keep reading the last row.
  void Next() {
    if (pos_ < rows_.size()) ++pos_;
  }
  bool Eof() const { return pos_ >= rows_.size(); }
  /// 0-based number of the current row.
  int RecNo() const { return static_cast<int>(pos_); }

  /// Field by name, letter case ignored; throws ESQLiteException
  /// "Field '%s' not found" when the query has no such column.
  TLanField& FieldByName(const std::string& Name);
  /// nullptr when the query has no such column.
  TLanField* FindField(const std::string& Name);
  /// Field by position (0-based); the position must exist.
  TLanField& Fields(int Index);

  // Building (used by the access layer): define every field first, then
  // append the rows, each with one value per field.
  void AddField(const std::string& Name, TLanFieldType Type);
  void AppendRecord(std::vector<TLanValue> Values);

 private:
  friend class TLanField;
  const TLanValue& ValueAt(int FieldIndex) const;

  std::vector<std::unique_ptr<TLanField>> fields_;
  std::vector<std::vector<TLanValue>> rows_;
  size_t pos_ = 0;
};
