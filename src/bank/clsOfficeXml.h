// clsOfficeXml: what Word and Excel files share — their parts are XML
// documents inside a zip archive, tied together by relationship parts
// ("_rels/*.rels") — read with libxml2 without trusting the file: no DTD, no
// network, no entity expansion.
#pragma once

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>

#include "bank/clsZipArchive.h"

struct TXmlDocFree {
  void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
using TXmlDocPtr = std::unique_ptr<xmlDoc, TXmlDocFree>;

/// Member Name of Zip parsed as XML. Throws EZipFault ("不是有效的KIND文件：…")
/// when the member is missing or unreadable (see TZipArchive::Read), is not
/// well-formed XML, or carries a document type declaration (no office part
/// has one; refusing it keeps entity tricks out).
TXmlDocPtr ReadOfficeXml(const TZipArchive& Zip, const std::string& Name, const std::string& Kind);

/// Whether Node is an element of local name Local in one of the namespaces
/// an office part of that kind uses: Ns is the transitional namespace URI; its
/// strict twin (the purl.oclc.org form) counts too.
bool IsOfficeElement(const xmlNode* Node, const char* Ns, const char* Local);

/// Attribute Local of Node in namespace Ns (or its strict twin), else the
/// attribute of that name without a namespace; "" when absent.
std::string OfficeAttr(const xmlNode* Node, const char* Ns, const char* Local);

/// The text of the direct text children of Node (a <w:t> or <t>).
std::string OfficeText(const xmlNode* Node);

/// The relationships of part PartName ("word/document.xml" → the part
/// "word/_rels/document.xml.rels"): id → member name, the target resolved
/// against the part's folder ("media/a.png" → "word/media/a.png", "/x/y" →
/// "x/y"). External targets are kept as "" (nothing in the archive). A part
/// without relationships gives an empty map; a damaged one throws as
/// ReadOfficeXml.
std::map<std::string, std::string> ReadOfficeRels(const TZipArchive& Zip, const std::string& PartName,
                                                  const std::string& Kind);

/// The main part of the file as its package relationships ("_rels/.rels")
/// name it, else Default.
std::string OfficeMainPart(const TZipArchive& Zip, const std::string& Default, const std::string& Kind);

/// The relationship namespace of r:id and r:embed attributes.
inline constexpr const char* OfficeRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
