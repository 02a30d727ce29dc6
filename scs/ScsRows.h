// The rows that compare and database-commit lists are made of.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/MyFileIO.h"
#include "scs/ScsTypes.h"

namespace qv {

class TSCSDBTreeItem;
class TSCSRepTreeItem;

// One row of a compare result.
struct TSCSCompareItem {
    std::wstring dbName, objName; // objName encoded
    TSCSObjectType objType = ot_none;
    TSCSObjectLCStatus db_status = olc_miss, rep_status = olc_miss;
    TSCSObjectStatus src_status = os_none;
    TDateTime lm_Date = 0;
    bool is_locked = false;
    std::wstring locker;

    std::wstring GetDBPath() const { return dbName + L"/" + SCSObjectTypeName(objType) + L"/" + objName; }
    std::wstring GetRepPath(const std::wstring& projectPath) const { return projectPath + GetDBPath() + L".sql"; }
    void InitFromDBItem(const TSCSDBTreeItem& item);
    void InitFromRepoItem(const TSCSRepTreeItem& item, bool stateOnly);
};

// One row of a database commit or update list.
struct TFileInfoRecord {
    std::wstring name, dispname, delimname, full_path, db, schema;
    bool in_db = false, is_system = false;
    TSCSUpdateStatus status = uscNoUpdate;
    TSCSObjectType o_type = ot_none;
    TDateTime lc_date = 0, db_date = 0;
    bool processed = false, notSel = false;
    int32_t new_db = 0; // 1 the database is missing, 2 the schema is missing

    void Init(const TSCSDBTreeItem& it);
};

// How an existing table is treated when its file is applied to the database.
enum TScsTableDrop : uint8_t {
    tdAsk,    // interactive: the table is renamed aside and restored when the new one fails
    tdRename, // the same without asking (an explicit choice of the caller)
    tdRefuse  // unattended without that choice: an existing table is never dropped
};

} // namespace qv
