#include "impexp/ImpExpTables.h"

#include <vector>

#include "datatools/DgProject.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "impexp/XmlNames.h"

namespace qv {

TdgTable* AddDescribedTable(TdgProject& project, TDBManager& dbm, const std::wstring& objPath) {
    TDescArr d;
    {
        TNoLog quiet(dbm);
        const bool ok = dbm.Describe(L"SELECT * FROM " + DelimQualName(objPath, dbm.dbType, false), d);
        dbm.StmtClose(false);
        if (!ok || d.empty()) return nullptr;
    }
    const TStringArr parts = SplitQualName(objPath, true);
    const std::wstring object = parts.empty() ? objPath : parts.back();
    const std::wstring schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::wstring();
    const std::wstring database = parts.size() >= 3 ? parts[parts.size() - 3] : std::wstring();
    TdgTable& t = *project.AddTable();
    t.name = DefaultXmlPath(database, schema, object);
    t.objPath = objPath;
    t.rowCount = t.rowsToTransfer = 0;
    std::vector<std::wstring> names;
    for (const TDescRec& r : d) names.push_back(r.colName);
    const std::vector<std::wstring> paths = XmlSafeNames(names);
    for (size_t i = 0; i < d.size(); ++i) {
        TdgColumn& c = *t.AddColumn();
        c.name = d[i].colName;
        c.SetType(d[i].typeName, dbm.dbType);
        c.lookupCol = paths[i];
        c.genType = gtData;
        c.keys = d[i].col_key;
        c.not_null = d[i].col_isnull == L'N';
    }
    return &t;
}

} // namespace qv
