// The input data of an object dialog: the object's tree as the schema compare loads it (its
// columns, keys, indexes, triggers, attributes and their folders), as an XML document of
// "item" elements (name, type, value and, when loaded, ddl), the root carrying the database
// kind's name and the server version. Built for the object a run's context names, with a
// one-side compare; or written by the schema-compare tree for its selected item.
#pragma once
#include <memory>

#include "extensions/ExtInterfaces.h"
#include "extensions/ExtTarget.h"

namespace qv {

class TfsXMLDocument;
class TSchCmpItem;

// The document of the context's object; null when the context names nothing the compare
// finds (no rules for the kind, no such object, a sub-name that no folder holds). Database
// errors of the lookup or the rules' queries pass to the caller.
std::unique_ptr<TfsXMLDocument> BuildInputData(IExtTarget& target, IqvContextInfo& context);

// The document of a compare node: node and its children as "item" elements, root attributes
// dbtype (the kind's display name) and srvver. containerOnly: only the children that describe
// a schema or database itself (attributes, comments, permissions, variables) at every depth.
std::unique_ptr<TfsXMLDocument> InputDataOf(const TSchCmpItem& node, int dbType, uint32_t srvVer, bool containerOnly);

// SQLite's catalogue gives keys, indexes, foreign keys and defaults as comma lists in an item's
// value: they become child items, so that every kind yields the same tree.
void ExpandSqliteItems(TSchCmpItem& root);

} // namespace qv
