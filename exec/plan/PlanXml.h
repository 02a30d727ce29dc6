// The loaders of plans that servers answer as XML documents (SQL Server SHOWPLAN_XML, Sybase
// ASE showplan_in_xml, SQL Anywhere graphical_plan, Teradata EXPLAIN IN XML), and the XML
// branch of TepNode::Load that parses the text and picks the loader.
#pragma once
#include <string>
#include <string_view>

#include "foundation/Kinds.h"

namespace pugi {
class xml_node;
}

namespace qv {

class TepNode;

// The clear message of a plan text that is refused before parsing (it declares a document
// type); empty when the text may be parsed. The execution display shows it in place of a plan.
std::wstring PlanXmlRefusal(const std::wstring& txt);

// Parses txt and hands its document element to the loader of dbType, appending under root;
// kinds without an XML loader load nothing. The parser never reads a DTD or expands any
// entity but the five predefined ones (no external entities); a text with a DOCTYPE is
// refused (PlanXmlRefusal) and loads nothing. Numbers are read with "."
// whatever the locale (PlanNumber), so no process-wide number format is touched. A text that
// cannot be parsed, or a loader that fails half-way, ends quietly: the nodes loaded so far stay.
void LoadXmlPlan(TepNode& root, TDbType dbType, const std::wstring& txt);

// SQL Server plans, which reach tens of megabytes, are read in one pass over the text without a
// document, after a first pass has found the whole text well-formed (else nothing loads).
void LoadFromSQLSrvXML(TepNode& root, std::wstring_view xml);
// Each is called with the document element and appends statement and operator nodes to root.
void LoadFromSybASEXML(TepNode& root, const pugi::xml_node& doc);
void LoadFromSybASAXML(TepNode& root, const pugi::xml_node& doc);
void LoadFromTeradataXML(TepNode& root, const pugi::xml_node& doc);

} // namespace qv
