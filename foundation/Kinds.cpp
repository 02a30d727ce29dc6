// The fixed tables of the kinds and the database kind helpers.
#include "foundation/Kinds.h"

#include <initializer_list>

#include "foundation/TextRules.h"

namespace qv {

const wchar_t* const DbTypeNames[kDbTypeCount + 1] = {
    L"Oracle",     L"SQL Server",      L"MySQL",  L"DB2",     L"Sybase ASE", L"Sybase ASA", L"MS Access",
    L"PostgreSQL", L"Amazon Redshift", L"SQLite", L"Netezza", L"Teradata",   L"Greenplum",  L"ODBC"};

const wchar_t* const DcTypeNames[kDcTypeCount] = {L"ODBC", L"OCI", L"ADO.NET", L"MySQL Native", L"PostgreSQL Native"};

const TObjTypeInfo ObjTypeInfo[otLast + 1] = {
    {L"", qtNone, 0},
    {L"server", qtNone, 0},
    {L"database", qtSchemas, 2},
    {L"schema", qtObjects, 3},
    {L"role", qtNone, 0},
    {L"login", qtNone, 0},
    {L"table", qtColumns, 10},
    {L"view", qtColumns, 11},
    {L"materialized view", qtColumns, 12},
    {L"procedure", qtArgs, 13},
    {L"function", qtArgs, 14},
    {L"table function", qtArgs, 15},
    {L"built-in function", qtArgs, 30},
    {L"synonym", qtSynonym, 17},
    {L"public synonym", qtSynonym, 18},
    {L"sequence", qtNone, 31},
    {L"temporary table", qtJoins, 24},
    {L"context item", qtNone, 25},
    {L"history item", qtNone, 26},
    {L"object type", qtObjType, 29},
    {L"package", qtPackage, 16},
    {L"variable", qtNone, 19},
    {L"constant", qtNone, 20},
    {L"exception", qtNone, 21},
    {L"type", qtNone, 22},
    {L"subtype", qtNone, 23},
    {L"record", qtColumns, 27},
    {L"cursor", qtNone, 28},
    {L"trigger", qtNone, 32},
    {L"object", qtNone, 0},
    {L"keyword", qtNone, 0},
    {L"variable", qtNone, 5},
    {L"parameter", qtNone, 0},
    {L"snippet", qtNone, 0},
    {L"", qtNone, 0},
};

const char* const QueryTypeKeys[kQueryTypeCount] = {
    "qtNone",       "qtDatabases", "qtSchemas",    "qtObjects",   "qtColumns",  "qtArguments",
    "qtPackage",    "qtJoins",     "qtDDL",        "qtSynonym",   "qtContext",  "qtObjType",
    "qtRecCount",   "qtObjInfo",   "qtTblObjects", "qtSessionID", "qtSessions", "qtTriggers",
    "qtSrvObjects", "qtDbObjects", "qtSchObjects", "qtPackage2",  "qtObjArgs"};

const uint8_t QueryTypeDesc[kQueryTypeCount][11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},     // qtNone
    {10, 0, 0, 0, 1, 0, 0, 1, 16, 17, 2},  // qtDatabases
    {10, 0, 0, 0, 1, 1, 0, 2, 16, 17, 2},  // qtSchemas
    {0, 2, 0, 0, 1, 2, 0, 2, 16, 17, 2},   // qtObjects
    {10, 0, 0, 0, 1, 3, 3, 5, 18, 22, 3},  // qtColumns
    {10, 0, 0, 0, 1, 3, 3, 5, 18, 22, 3},  // qtArgs
    {30, 0, 0, 0, 1, 3, 0, 2, 16, 17, 2},  // qtPackage
    {10, 0, 0, 0, 3, 3, 6, 10, 23, 26, 1}, // qtJoins
    {1, 0, 0, 0, 32, 3, 11, 11, 1, 0, 0},  // qtDDL
    {1, 0, 0, 0, 2, 3, 12, 15, 1, 0, 0},   // qtSynonym
    {},                                    // qtContext
    {30, 0, 0, 0, 1, 3, 0, 1, 1, 0, 2},    // qtObjType
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},                                   // qtRecCount .. qtSchObjects
    {1, 0, 0, 0, 32, 3, 11, 11, 1, 0, 0}, // qtPackage2
    {10, 0, 0, 0, 1, 3, 3, 5, 1, 0, 3},   // qtObjArgs
};

namespace {
bool InList(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* n : names)
        if (EqualAsciiText(name, n)) return true;
    return false;
}
} // namespace

bool IsSysSchema(const std::wstring& name, int dbType) {
    switch (dbType) {
        case dbOracle:
            return InList(name, {L"SYSTEM", L"SYS", L"AURORA$JIS$UTILITY$", L"OSE$HTTP$ADMIN", L"OLAPSYS", L"CTXSYS",
                                 L"DBSNMP", L"IFSSYS", L"IFSSYS$CM", L"MDSYS", L"MTSSYS", L"ORDPLUGINS", L"ORDSYS",
                                 L"SYSOP", L"SYSMAN", L"WKSYS", L"RMAN"});
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
            return InList(name, {L"information_schema", L"sys", L"guest"});
        case dbMySql:
            return InList(name, {L"information_schema", L"mysql"});
        case dbDB2:
            return InList(name, {L"SYSIBM", L"SYSCAT", L"SYSSTAT", L"SYSTOOLS", L"NULLID", L"SYSFUN", L"SYSPROC",
                                 L"SYSIBMADM", L"QSYS", L"QSYS2", L"SYSIBMINTERNAL", L"SYSIBMTS"});
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return InList(name, {L"information_schema", L"pg_catalog", L"pgAgent"});
        case dbTeradata:
            return InList(name, {L"console",  L"DBC",         L"dbcmngr",      L"LockLogShredder", L"SQLJ",
                                 L"SYSBAR",   L"SysAdmin",    L"SYSJDBC",      L"SYSLIB",          L"SYSSPATIAL",
                                 L"SystemFe", L"SYSUDTLIB",   L"SYSUIF",       L"TDQCD",           L"TDStats",
                                 L"tdwm",     L"TD_SYSFNLIB", L"TD_SERVER_DB", L"TD_SYSXML",       L"tpch",
                                 L"twm_md",   L"twm_results", L"twm_source",   L"viewpoint"});
        default:
            return false;
    }
}

bool IsSysDatabase(const std::wstring& name, int dbType) {
    if (dbType == dbSqlServer) return InList(name, {L"master", L"tempdb", L"model", L"msdb", L"sybsecurity"});
    if (dbType == dbSybASE || dbType == dbSybASA)
        return InList(name, {L"master", L"tempdb", L"model", L"sybsystemdb", L"sybsystemprocs", L"sybsecurity"});
    return false;
}

bool HasDbAndSchema(int dbType) {
    switch (dbType) {
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
        case dbPostgre:
        case dbRedshift:
        case dbNetezza:
        case dbGreenplum:
            return true;
        default:
            return false;
    }
}

std::wstring DbTypeName(int dbType) { return (dbType >= 0 && dbType <= kDbTypeCount) ? DbTypeNames[dbType] : L""; }

} // namespace qv
