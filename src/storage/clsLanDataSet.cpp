// clsLanDataSet: the in-memory result set and the conversions of its fields.
#include "storage/clsLanDataSet.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"

namespace {

// One shared default value, whose Null is true, lets ValueAt return a reference when the set has
// no rows, so every As* read gives its NULL result.
const TLanValue& NullValue() {
  static const TLanValue V;
  return V;
}

// Texts stored as booleans: "TRUE"/"FALSE" in any case, blanks around.
bool TextAsBoolean(const std::string& Text) {
  // Trimming before upper-casing makes " true " and "False" both match, while the error message
  // quotes the text as it was stored.
  std::string U = UpperCase(Trim(Text));
  if (U == TrueText) return true;
  if (U == FalseText) return false;
  throw ESQLiteException(Format("不能将'%s'转换为逻辑值", Text));
}

int64_t TextAsLargeInt(const std::string& Text) {
  std::string T = Trim(Text);
  // strtoll sets errno only on failure, so errno is cleared first to keep an earlier ERANGE from
  // being mistaken for this one.
  errno = 0;
  char* end = nullptr;
  // The whole trimmed text must parse: "12abc" stops end at 'a' and throws, empty text throws, and
  // a value beyond 64 bits sets ERANGE and throws.
  long long V = T.empty() ? 0 : std::strtoll(T.c_str(), &end, 10);
  if (T.empty() || *end != '\0' || errno == ERANGE)
    throw ESQLiteException(Format("'%s' is not a valid integer value", Text));
  return V;
}

double TextAsFloat(const std::string& Text) {
  // StrToFloat's EConvertError is rethrown as ESQLiteException, so callers catch one exception
  // type for every conversion failure.
  try {
    return StrToFloat(Text);
  } catch (const EConvertError&) {
    throw ESQLiteException(Format("'%s' is not a valid floating point value", Text));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TLanField
// ---------------------------------------------------------------------------

const TLanValue& TLanField::Value() const { return owner_->ValueAt(index_); }

bool TLanField::IsNull() const { return Value().Null; }

std::string TLanField::AsString() const {
  const TLanValue& V = Value();
  if (V.Null) return std::string();
  // The field's type picks which member of V is read; the return after the switch is reached only
  // for a value outside the enum.
  switch (type_) {
    case TLanFieldType::ftLargeInt: return IntToStr(V.Int);
    case TLanFieldType::ftFloat: return FloatToStr(V.Float);
    case TLanFieldType::ftBoolean: return V.Bool ? TrueText : FalseText;
    case TLanFieldType::ftMemo:
    case TLanFieldType::ftBlob: return V.Text;
  }
  return V.Text;
}

int64_t TLanField::AsLargeInt() const {
  const TLanValue& V = Value();
  if (V.Null) return 0;
  switch (type_) {
    case TLanFieldType::ftLargeInt: return V.Int;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case TLanFieldType::ftFloat: return static_cast<int64_t>(std::llround(V.Float));
    case TLanFieldType::ftBoolean: return V.Bool ? 1 : 0;
    case TLanFieldType::ftMemo:
    case TLanFieldType::ftBlob: return TextAsLargeInt(V.Text);
  }
  return 0;
}

double TLanField::AsFloat() const {
  const TLanValue& V = Value();
  if (V.Null) return 0;
  switch (type_) {
    case TLanFieldType::ftLargeInt: return static_cast<double>(V.Int);
    case TLanFieldType::ftFloat: return V.Float;
    case TLanFieldType::ftBoolean: return V.Bool ? 1 : 0;
    case TLanFieldType::ftMemo:
    case TLanFieldType::ftBlob: return TextAsFloat(V.Text);
  }
  return 0;
}

bool TLanField::AsBoolean() const {
  const TLanValue& V = Value();
  if (V.Null) return false;
  switch (type_) {
    // Any non-zero number counts as true, for example -1 or 0.5.
    case TLanFieldType::ftLargeInt: return V.Int != 0;
    case TLanFieldType::ftFloat: return V.Float != 0;
    case TLanFieldType::ftBoolean: return V.Bool;
    case TLanFieldType::ftMemo:
    case TLanFieldType::ftBlob: return TextAsBoolean(V.Text);
  }
  return false;
}

// ---------------------------------------------------------------------------
// TLanDataSet
// ---------------------------------------------------------------------------

TLanField* TLanDataSet::FindField(const std::string& Name) {
  // Linear scan: the first match wins, so of two columns whose names differ only in letter case,
  // the earlier one is returned.
  for (auto& F : fields_)
    if (SameText(F->FieldName(), Name)) return F.get();
  return nullptr;
}

TLanField& TLanDataSet::FieldByName(const std::string& Name) {
  TLanField* F = FindField(Name);
  if (!F) throw ESQLiteException(Format("Field '%s' not found", Name));
  return *F;
}

TLanField& TLanDataSet::Fields(int Index) {
  assert(Index >= 0 && Index < FieldCount() && "field position out of range");
  // When the assert is compiled out, at() still stops a bad position by throwing
  // std::out_of_range.
  return *fields_.at(static_cast<size_t>(Index));
}

void TLanDataSet::AddField(const std::string& Name, TLanFieldType Type) {
  assert(rows_.empty() && "fields are defined before the first row");
  // The field's index is its position in fields_, which is also the position of its value in every
  // row.
  fields_.push_back(std::unique_ptr<TLanField>(new TLanField(this, static_cast<int>(fields_.size()), Name, Type)));
}

void TLanDataSet::AppendRecord(std::vector<TLanValue> Values) {
  assert(Values.size() == fields_.size() && "one value per field");
  // resize keeps each row as long as the field list even without the assert: missing values are
  // padded as NULL, and extra values are dropped.
  Values.resize(fields_.size());
  rows_.push_back(std::move(Values));
}

const TLanValue& TLanDataSet::ValueAt(int FieldIndex) const {
  if (rows_.empty()) return NullValue();
  // Past the last row pos_ equals rows_.size(); clamping keeps fields readable at Eof, so with 3
  // rows and pos_ at 3 the fields read row 2.
  size_t Row = pos_ < rows_.size() ? pos_ : rows_.size() - 1;
  return rows_[Row][static_cast<size_t>(FieldIndex)];
}
