// The kinds every subsystem names: database and client kinds, catalogue object and query
// kinds, raw storage kinds, with their fixed tables. Member order is part of the options file
// (stored as integers) and of the messages between subsystems: never reorder. Nothing here
// knows the options model or the log.
#pragma once
#include <cstdint>
#include <string>

namespace qv {

enum TDbType : uint8_t {
    dbOracle,
    dbSqlServer,
    dbMySql,
    dbDB2,
    dbSybASE,
    dbSybASA,
    dbAccess,
    dbPostgre,
    dbRedshift,
    dbSqlite,
    dbNetezza,
    dbTeradata,
    dbGreenplum
};
constexpr int kDbTypeCount = 13;
// The servers that speak PostgreSQL's dialect and catalogue.
constexpr bool IsPgFamily(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }
enum TDcType : uint8_t { dcOdbc, dcOci, dcAdoNet, dcMySql, dcPgLib };
constexpr int kDcTypeCount = 5;
enum TQueryType : uint8_t {
    qtNone,
    qtDatabases,
    qtSchemas,
    qtObjects,
    qtColumns,
    qtArgs,
    qtPackage,
    qtJoins,
    qtDDL,
    qtSynonym,
    qtContext,
    qtObjType,
    qtRecCount,
    qtObjInfo,
    qtTblObjects,
    qtSessionId,
    qtSessions,
    qtTriggers,
    qtSrvObjects,
    qtDbObjects,
    qtSchObjects,
    qtPackage2,
    qtObjArgs
};
constexpr int kQueryTypeCount = 23;
enum TObjType : uint8_t {
    otNone,
    otServer,
    otDatabase,
    otSchema,
    otRole,
    otLogin,
    otTable,
    otView,
    otMView,
    otProc,
    otFunc,
    otTblFunc,
    otBuiltFunc,
    otSynonym,
    otSynPublic,
    otSequence,
    otJoinTbl,
    otJoinCol,
    otJoinColM,
    otObjType,
    otPackage,
    otPackVar,
    otPackConst,
    otPackEx,
    otPackType,
    otPackSubtype,
    otPackRec,
    otPackCur,
    otTrigger,
    otExObject,
    otKw,
    otVar,
    otParm,
    otSnip,
    otLast,
    odtStr,
    odtNum,
    odtDate,
    odtRaw,
    odtRecord,
    odtLast
};
enum TRawStorage : uint8_t {
    rsCHAR,
    rsWCHAR,
    rsBINARY,
    rsTEXTBINARY,
    rsINT8,
    rsUINT8,
    rsINT16,
    rsUINT16,
    rsINT32,
    rsUINT32,
    rsINT64,
    rsUINT64,
    rsFLOAT,
    rsDOUBLE,
    rsBIT,
    rsBITSTR,
    rsBOOL,
    rsDATE,
    rsTIME,
    rsDATETIME,
    rsDATETIMETZ,
    rsINTERVAL,
    rsINTERVALSTR,
    rsINTERVALYM,
    rsINTERVALDS,
    rsGUID,
    rsDECIMALSTR
};

using TObjSet = uint64_t; // bit n = TObjType member n
using TDbSet = uint16_t;  // bit n = TDbType member n

// Fixed tables.
extern const wchar_t* const DbTypeNames[kDbTypeCount + 1]; // + "ODBC"
extern const wchar_t* const DcTypeNames[kDcTypeCount];
struct TObjTypeInfo {
    const wchar_t* name;
    TQueryType childQuery;
    uint8_t filterPos;
};
extern const TObjTypeInfo ObjTypeInfo[otLast + 1];
extern const char* const QueryTypeKeys[kQueryTypeCount];
extern const uint8_t QueryTypeDesc[kQueryTypeCount][11];

// Database kind helpers.
bool IsSysSchema(const std::wstring& name, int dbType);
bool IsSysDatabase(const std::wstring& name, int dbType);
bool HasDbAndSchema(int dbType);
std::wstring DbTypeName(int dbType);

} // namespace qv
