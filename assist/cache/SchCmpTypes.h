// The schema compare's table of object types, 72 names ("Folder", "Column" ... "Table" ...):
// the compare's items carry them, rule sets map their own kinds onto them, and the pictures of
// the shared ilSchCmpObj list stand in its order (entry i at i + 15). Here, below the compare and
// the object tree, so that the tree can show an extended object in its compare type's picture.
#pragma once
#include <string>

namespace qv {

// The entry of a type name in the table (ignoring case); -1 when absent.
int SchCmpTypeIndex(const std::wstring& name);
// The name of an entry; empty outside the table.
std::wstring SchCmpTypeName(int index);

} // namespace qv
