// The SQLite catalogue, read through PRAGMA statements and the master tables instead of catalogue
// queries, over the completion manager's public interface: its connection and its cache.
#pragma once
#include <string>

#include "assist/cache/TableObjects.h"

namespace qv {

class TAssistManager;

class TSqliteCatalog {
public:
    explicit TSqliteCatalog(TAssistManager& am) : am_(am) {}
    // Schemas, the temporary schema's objects, and columns with joins (every table of the schema
    // at once). 0: not served here; the catalogue queries load the level.
    int LoadLevel(TAssistData& ad);
    // The constraints, indexes and triggers of a table, from its CREATE texts and the PRAGMAs.
    void LoadTableObjects(TAssistData& ad, TTableObjList& list);

private:
    TAssistManager& am_;
};

} // namespace qv
