// The loaders of plans that servers answer as XML documents (SQL Server SHOWPLAN_XML, Sybase
// ASE showplan_in_xml, SQL Anywhere graphical_plan, Teradata EXPLAIN IN XML), and the XML
// branch of TepNode::Load that parses the text and picks the loader.
#pragma once
#include <string>

#include "foundation/Kinds.h"

namespace pugi {
class xml_node;
}

namespace qv {

class TepNode;

// Parses txt and hands its document element to the loader of dbType, appending under root;
// kinds without an XML loader load nothing. The parser never reads a DTD or expands any
// entity but the five predefined ones (no external entities), and numbers are read with "."
// whatever the locale (PlanNumber), so no process-wide number format is touched. A text that
// cannot be parsed, or a loader that fails half-way, ends quietly: the nodes loaded so far stay.
void LoadXmlPlan(TepNode& root, TDbType dbType, const std::wstring& txt);

// Each is called with the document element and appends statement and operator nodes to root.
void LoadFromSQLSrvXML(TepNode& root, const pugi::xml_node& doc);
void LoadFromSybASEXML(TepNode& root, const pugi::xml_node& doc);
void LoadFromSybASAXML(TepNode& root, const pugi::xml_node& doc);
void LoadFromTeradataXML(TepNode& root, const pugi::xml_node& doc);

} // namespace qv
