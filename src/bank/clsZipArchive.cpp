// clsZipArchive: an archive in memory read through libzip.
#include "bank/clsZipArchive.h"

#include <zip.h>

#include "shell/prg.h"

struct TZipArchive::TImpl {
  std::string Bytes;  // libzip reads from here for the archive's whole life
  std::string Kind;
  TZipLimits Limits;
  zip_t* Zip = nullptr;

  [[noreturn]] void Fail(const std::string& Why) const { throw EZipFault(Format("不是有效的%s文件：%s。", Kind, Why)); }
};

TZipArchive::TZipArchive(std::string Bytes, const std::string& Kind, TZipLimits Limits)
    : impl_(std::make_unique<TImpl>()) {
  impl_->Bytes = std::move(Bytes);
  impl_->Kind = Kind;
  impl_->Limits = Limits;
  // libzip takes no bytes at all for an archive without members.
  if (impl_->Bytes.empty()) impl_->Fail("文件是空的");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(impl_->Bytes.data(), impl_->Bytes.size(), 0, &error);
  if (!src) {
    zip_error_fini(&error);
    impl_->Fail("内存不足，无法读取");
  }
  // ZIP_CHECKCONS compares every member's local header with the central
  // directory, so a member cannot claim one size there and another here.
  impl_->Zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!impl_->Zip) {
    zip_source_free(src);
    const int code = zip_error_code_zip(&error);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP) {
      // Old .doc and .xls files, and other files renamed, end up here.
      const std::string ext = Kind == "Word" ? ".docx" : Kind == "Excel" ? ".xlsx" : "";
      impl_->Fail("它不是" + Kind + "保存的" + ext + "格式（可能是旧的" + (Kind == "Word" ? ".doc" : ".xls") +
                  "文件或改了扩展名的文件），请在" + Kind + "中另存为" + ext + "文件后再导入");
    }
    impl_->Fail("文件已损坏（" + why + "）");
  }
  zip_error_fini(&error);
  const zip_int64_t members = zip_get_num_entries(impl_->Zip, 0);
  if (members > impl_->Limits.MaxMembers) {
    // No destructor runs for an object whose constructor throws.
    zip_discard(impl_->Zip);
    impl_->Zip = nullptr;
    impl_->Fail(Format("压缩包中有%lld个成员，超过了上限%lld个", static_cast<long long>(members),
                       static_cast<long long>(impl_->Limits.MaxMembers)));
  }
}

TZipArchive::~TZipArchive() {
  if (impl_ && impl_->Zip) zip_discard(impl_->Zip);
}

bool TZipArchive::Has(const std::string& Name) const { return zip_name_locate(impl_->Zip, Name.c_str(), 0) >= 0; }

std::string TZipArchive::Read(const std::string& Name) const {
  const zip_int64_t index = zip_name_locate(impl_->Zip, Name.c_str(), 0);
  if (index < 0) impl_->Fail("缺少其中的" + Name);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->Zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    impl_->Fail(Name + "已损坏（" + std::string(zip_strerror(impl_->Zip)) + "）");
  const uint64_t limit = impl_->Limits.MaxMemberBytes;
  const std::string tooLarge =
      limit >= (1u << 20)
          ? Format("其中的%s解压后超过%llu MiB，不像是正常的文件", Name, static_cast<unsigned long long>(limit >> 20))
          : Format("其中的%s解压后超过%llu字节，不像是正常的文件", Name, static_cast<unsigned long long>(limit));
  if (st.size > limit) impl_->Fail(tooLarge);
  zip_file_t* f = zip_fopen_index(impl_->Zip, static_cast<zip_uint64_t>(index), 0);
  if (!f) impl_->Fail(Name + "无法打开（" + std::string(zip_strerror(impl_->Zip)) + "）");
  std::string out;
  out.reserve(static_cast<size_t>(st.size));
  char buffer[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
    if (n < 0) {
      const std::string why = zip_file_strerror(f);
      zip_fclose(f);
      impl_->Fail("其中的" + Name + "已损坏（" + why + "）");
    }
    if (n == 0) break;
    // The header's size is only a claim: the read itself stops at the limit.
    if (out.size() + static_cast<uint64_t>(n) > limit) {
      zip_fclose(f);
      impl_->Fail(tooLarge);
    }
    out.append(buffer, static_cast<size_t>(n));
  }
  zip_fclose(f);
  if (out.size() != st.size) impl_->Fail("其中的" + Name + "已损坏（长度与记录的不符）");
  return out;
}
