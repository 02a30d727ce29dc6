// The names and paths the XML and JSON import and export share. A table stands for the element
// of one row at its XML path ("root/db/schema/T"), a column for a path below it; paths compare
// without case. Element names are made from database names keeping every letter and digit an
// XML name allows, of any script, so "Цена" stays "Цена"; what is left out becomes "_".
#pragma once
#include <string>
#include <vector>

namespace qv {

// A name usable as an XML element name: letters of any script, "_" and, past the first
// position, digits, ".", "-" and the combining marks; every other character becomes "_"
// ("1st Order-Lines" becomes "_st_Order-Lines"). Empty gives "_".
std::wstring XmlSafeName(const std::wstring& name);
// The safe names of names, in order, made unique: a name that another before it already got
// (ignoring case) gains "_2", "_3", ... ("Цена?" and "Цена!" become "Цена_" and "Цена__2").
std::vector<std::wstring> XmlSafeNames(const std::vector<std::wstring>& names);
// Element names are taken back as database names as they stand.
inline std::wstring XmlNameToDbName(const std::wstring& name) { return name; }
// "root/" + database + "/" + schema + "/" + the object's safe name; "database" and "schema"
// stand for an empty part (a connection without databases or schemas).
std::wstring DefaultXmlPath(const std::wstring& database, const std::wstring& schema, const std::wstring& object);
// True when prefix is shorter than path and either empty or path begins with it (without
// case) and continues with "/".
bool IsPathPrefix(const std::wstring& prefix, const std::wstring& path);
} // namespace qv
