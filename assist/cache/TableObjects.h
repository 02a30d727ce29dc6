// The constraints, indexes and triggers of a table: merging rows of the table-objects query into
// one entry per object, and reading them from SQLite's CREATE TABLE and CREATE INDEX texts.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistCache.h"

namespace qv {

using TTableObjList = std::vector<std::unique_ptr<TTableObjectData>>;

// Adds a sub-object, or merges into the entry of the same name and type (both ignoring case):
// multi-column keys arrive one row per column and become one entry.
void AddTableObject(TTableObjList& list, const std::wstring& name, const std::wstring& typ, const std::wstring& colInfo,
                    const std::wstring& definition);
// Primary and unique keys, checks, defaults and foreign keys declared in a CREATE TABLE text.
void ParseTableConstraints(const std::wstring& createTable, TTableObjList& list);
// "a,b DESC" from the column list of a CREATE INDEX text.
std::wstring IndexColumnsFromSql(const std::wstring& createIndex);

} // namespace qv
