// ZipTestHelpers: small zip archives made in the tests themselves — Word
// and Excel files from XML texts — and the byte patches that turn one into
// a hostile file (a size or CRC that lies).
#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using TZipMembers = std::vector<std::pair<std::string, std::string>>;

/// A zip archive of Members (name, bytes), deflated, in order.
inline std::string MakeZip(const TZipMembers& Members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!za) throw std::runtime_error(zip_error_strerror(&error));
  for (const auto& [name, bytes] : Members) {
    zip_source_t* s = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    if (!s || zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error(zip_strerror(za));
  }
  zip_source_keep(src);
  if (zip_close(za) != 0) throw std::runtime_error(zip_strerror(za));
  zip_stat_t st;
  zip_source_stat(src, &st);
  std::string out(static_cast<size_t>(st.size), '\0');
  zip_source_open(src);
  zip_source_read(src, out.data(), st.size);
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&error);
  return out;
}

/// Writes Value (little-endian, 4 bytes) at Offset of both headers of member
/// Name — the local one (LocalOffset) and the central one (CentralOffset) —
/// so the archive stays consistent while lying. Throws when Name is not found.
inline void PatchZipMember(std::string& Zip, const std::string& Name, size_t LocalOffset, size_t CentralOffset,
                           uint32_t Value) {
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) Zip[at + i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
  };
  int patched = 0;
  for (size_t p = 0; p + 46 <= Zip.size(); ++p) {
    if (Zip.compare(p, 4, "PK\x03\x04", 4) == 0 && Zip.compare(p + 30, Name.size(), Name) == 0) {
      put(p + LocalOffset);
      ++patched;
    } else if (Zip.compare(p, 4, "PK\x01\x02", 4) == 0 && Zip.compare(p + 46, Name.size(), Name) == 0) {
      put(p + CentralOffset);
      ++patched;
    }
  }
  if (patched != 2) throw std::runtime_error("member " + Name + " not found twice");
}
/// The uncompressed size a member declares, in both headers.
inline void PatchZipSize(std::string& Zip, const std::string& Name, uint32_t Size) {
  PatchZipMember(Zip, Name, 22, 24, Size);
}
/// The CRC a member declares, in both headers.
inline void PatchZipCrc(std::string& Zip, const std::string& Name, uint32_t Crc) {
  PatchZipMember(Zip, Name, 14, 16, Crc);
}

/// A Word file whose body is Body (the content of <w:body>, prefixes w, r,
/// a, wp, v, mc, wps declared), with Numbering (the content of
/// <w:numbering>) and Rels (Relationship elements of the document) when not
/// empty, and Extra members (pictures) beside them.
inline std::string MakeDocx(const std::string& Body, const std::string& Numbering = "", const std::string& Rels = "",
                            const TZipMembers& Extra = {}) {
  const std::string ns =
      " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
      " xmlns:v=\"urn:schemas-microsoft-com:vml\""
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  TZipMembers m = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
           rel + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document" + ns +
                                "><w:body>" + Body + "</w:body></w:document>"}};
  std::string rels = Rels;
  if (!Numbering.empty()) {
    m.push_back({"word/numbering.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering" + ns + ">" + Numbering + "</w:numbering>"});
    rels += "<Relationship Id=\"rIdNum\" Type=\"" + rel + "/numbering\" Target=\"numbering.xml\"/>";
  }
  m.push_back({"word/_rels/document.xml.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                   rels + "</Relationships>"});
  m.insert(m.end(), Extra.begin(), Extra.end());
  return MakeZip(m);
}
