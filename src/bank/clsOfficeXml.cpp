// clsOfficeXml: XML parts and relationships of an office file.
#include "bank/clsOfficeXml.h"

#include <libxml/parser.h>

#include <cstring>
#include <vector>

#include "shell/prg.h"

namespace {

// The namespace of <Relationship> elements and their attributes in relationship parts, in
// transitional form; SameOfficeNs also accepts its strict twin.
constexpr const char* PackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// The strict form of a transitional namespace: the same last path segments
// under purl.oclc.org ("…/wordprocessingml/2006/main" → "…/ooxml/wordprocessingml/main").
bool SameOfficeNs(const xmlChar* Href, const char* Ns) {
  // An element or attribute without a namespace href never matches.
  if (!Href) return false;
  const char* h = reinterpret_cast<const char*>(Href);
  if (std::strcmp(h, Ns) == 0) return true;
  static const char* const transitional = "http://schemas.openxmlformats.org/";
  static const char* const strict = "http://purl.oclc.org/ooxml/";
  const size_t tl = std::strlen(transitional), sl = std::strlen(strict);
  if (std::strncmp(Ns, transitional, tl) != 0 || std::strncmp(h, strict, sl) != 0) return false;
  // "wordprocessingml/2006/main" against "wordprocessingml/main".
  std::string rest = Ns + tl;
  const size_t year = rest.find("/2006/");
  if (year != std::string::npos) rest.erase(year, 5);
  return rest == h + sl;
}

// The folder of a member ("word/document.xml" → "word/").
std::string FolderOf(const std::string& Name) {
  // A name without a slash, such as "[Content_Types].xml", has the folder "".
  const size_t slash = Name.rfind('/');
  return slash == std::string::npos ? "" : Name.substr(0, slash + 1);
}

// Target resolved against Folder, with "." and ".." steps taken; "" when it
// climbs out of the archive.
std::string ResolveTarget(const std::string& Folder, const std::string& Target) {
  // A leading "/" makes Target start at the archive root; otherwise it is joined to Folder:
  // "word/" and "../media/a.png" give "media/a.png".
  std::string path = !Target.empty() && Target[0] == '/' ? Target.substr(1) : Folder + Target;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // A ".." with nothing left to drop climbs out of the archive: folder "" and target "../x" give
    // "".
    if (part == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace

TXmlDocPtr ReadOfficeXml(const TZipArchive& Zip, const std::string& Name, const std::string& Kind) {
  const std::string bytes = Zip.Read(Name);
  // No entity substitution, no DTD loading, no network, and libxml2's own
  // messages kept off stderr: the fault below says what went wrong.
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), Name.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Owned at once so the document is freed when either check below throws.
  TXmlDocPtr owned(doc);
  if (!doc || !xmlDocGetRootElement(doc)) {
    // libxml2's last error is global state; its message is trimmed for the fault text.
    const xmlError* e = xmlGetLastError();
    std::string why = e && e->message ? Trim(e->message) : "";
    throw EZipFault(Format("不是有效的%s文件：其中的%s不是正确的XML（%s）。", Kind, Name, why));
  }
  // A document type declaration is refused even when parsing succeeded, so no part with a DTD
  // reaches the callers.
  if (doc->intSubset || doc->extSubset)
    throw EZipFault(Format("不是有效的%s文件：其中的%s带有文档类型声明。", Kind, Name));
  return owned;
}

bool IsOfficeElement(const xmlNode* Node, const char* Ns, const char* Local) {
  // The node must carry a namespace; the local name is compared exactly, letter case included.
  return Node && Node->type == XML_ELEMENT_NODE && Node->ns &&
         std::strcmp(reinterpret_cast<const char*>(Node->name), Local) == 0 && SameOfficeNs(Node->ns->href, Ns);
}

std::string OfficeAttr(const xmlNode* Node, const char* Ns, const char* Local) {
  for (const xmlAttr* a = Node ? Node->properties : nullptr; a; a = a->next) {
    if (std::strcmp(reinterpret_cast<const char*>(a->name), Local) != 0) continue;
    // An attribute in another namespace is skipped; one without a namespace is accepted; the first
    // accepted match is returned.
    if (a->ns ? !SameOfficeNs(a->ns->href, Ns) : false) continue;
    std::string value;
    // The value is the content of the attribute's text children, joined.
    for (const xmlNode* c = a->children; c; c = c->next)
      if (c->content) value += reinterpret_cast<const char*>(c->content);
    return value;
  }
  return "";
}

std::string OfficeText(const xmlNode* Node) {
  std::string out;
  // Only direct text and CDATA children count; text inside child elements is not collected, and a
  // null Node gives "".
  for (const xmlNode* c = Node ? Node->children : nullptr; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
      out += reinterpret_cast<const char*>(c->content);
  return out;
}

std::map<std::string, std::string> ReadOfficeRels(const TZipArchive& Zip, const std::string& PartName,
                                                  const std::string& Kind) {
  std::map<std::string, std::string> rels;
  const std::string folder = FolderOf(PartName);
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part at the root, "a.xml", gives
  // "_rels/a.xml.rels".
  const std::string relsName = folder + "_rels/" + PartName.substr(folder.size()) + ".rels";
  if (!Zip.Has(relsName)) return rels;
  TXmlDocPtr doc = ReadOfficeXml(Zip, relsName, Kind);
  for (const xmlNode* r = xmlDocGetRootElement(doc.get())->children; r; r = r->next) {
    if (!IsOfficeElement(r, PackageRelNs, "Relationship")) continue;
    const std::string id = OfficeAttr(r, PackageRelNs, "Id");
    // Relationships without Id are skipped; a repeated Id keeps the later one.
    if (id.empty()) continue;
    // An external target is stored as "", so callers find no archive member for that id.
    rels[id] = OfficeAttr(r, PackageRelNs, "TargetMode") == "External"
                   ? ""
                   : ResolveTarget(folder, OfficeAttr(r, PackageRelNs, "Target"));
  }
  return rels;
}

std::string OfficeMainPart(const TZipArchive& Zip, const std::string& Default, const std::string& Kind) {
  // Without package relationships Default is returned without parsing anything.
  if (!Zip.Has("_rels/.rels")) return Default;
  TXmlDocPtr doc = ReadOfficeXml(Zip, "_rels/.rels", Kind);
  for (const xmlNode* r = xmlDocGetRootElement(doc.get())->children; r; r = r->next) {
    if (!IsOfficeElement(r, PackageRelNs, "Relationship")) continue;
    const std::string type = OfficeAttr(r, PackageRelNs, "Type");
    if (type.size() >= 16 && type.compare(type.size() - 16, 16, "/officeDocument") == 0) {
      // The target is resolved from the archive root and accepted only when it names an existing
      // member; otherwise the search goes on, and Default is the fallback.
      const std::string target = ResolveTarget("", OfficeAttr(r, PackageRelNs, "Target"));
      if (!target.empty() && Zip.Has(target)) return target;
    }
  }
  return Default;
}
