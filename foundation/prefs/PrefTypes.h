// Enumerations, sets, records and fixed tables shared by nearly every subsystem. Member
// order is part of the options file (stored as integers) and of the messages between
// subsystems: never reorder.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/LogUnit.h"  // TErrorHandling

class TMyPrefList;
class TAssistPref;
class TFormatRulesPref;
class TSnipsPref;
class TrfRulesPref;
class TTargetPref;

enum TDbType : uint8_t { dbOracle, dbSqlServer, dbMySql, dbDB2, dbSybASE, dbSybASA, dbAccess, dbPostgre, dbRedshift,
                         dbSqlite, dbNetezza, dbTeradata, dbGreenplum };
constexpr int kDbTypeCount = 13;
enum TDcType : uint8_t { dcOdbc, dcOci, dcAdoNet, dcMySql, dcPgLib };
constexpr int kDcTypeCount = 5;
enum TKwConvert : uint8_t { toNone, toUpper, toLower, toInitCaps, toCustom, toUpperNoFuncs };
enum TTargetIntegr : uint8_t { tiContext, tiTop, tiFull, tiNone };
enum TTargetScope : uint8_t { tsGlobal, tsProcess, tsWindow };
enum TJumpType : uint8_t { jtNone, jtAll, jtTip };
enum TQualifyType : uint8_t { qwNone, qwSchema, qwDb, qwSchemaUdf };
enum THistorySort : uint8_t { hsMRU, hsMFU, hsFixed };
enum TCommasPosType : uint8_t { cmNone, cmStackTrail, cmStackLead, cmStackLead2, cmWrapped };
enum TSpacePosType : uint8_t { spNone, spCompact, spBefore, spAfter, spBoth };
enum TSeparateSql : uint8_t { seNone, seMulti, seAll, seAllConsec };
enum TQueryType : uint8_t { qtNone, qtDatabases, qtSchemas, qtObjects, qtColumns, qtArgs, qtPackage, qtJoins, qtDDL,
                            qtSynonym, qtContext, qtObjType, qtRecCount, qtObjInfo, qtTblObjects, qtSessionId,
                            qtSessions, qtTriggers, qtSrvObjects, qtDbObjects, qtSchObjects, qtPackage2, qtObjArgs };
constexpr int kQueryTypeCount = 23;
enum TDBExplOption : uint8_t { poNo, poYes, poAlways, poNever };
enum TObjType : uint8_t { otNone, otServer, otDatabase, otSchema, otRole, otLogin, otTable, otView, otMView, otProc,
                          otFunc, otTblFunc, otBuiltFunc, otSynonym, otSynPublic, otSequence, otJoinTbl, otJoinCol,
                          otJoinColM, otObjType, otPackage, otPackVar, otPackConst, otPackEx, otPackType,
                          otPackSubtype, otPackRec, otPackCur, otTrigger, otExObject, otKw, otVar, otParm, otSnip,
                          otLast, odtStr, odtNum, odtDate, odtRaw, odtRecord, odtLast };
enum TSCSEngineType : uint8_t { scsSVN, scsTFS, scsGIT, scsP4 };
enum TRawStorage : uint8_t { rsCHAR, rsWCHAR, rsBINARY, rsTEXTBINARY, rsINT8, rsUINT8, rsINT16, rsUINT16, rsINT32,
                             rsUINT32, rsINT64, rsUINT64, rsFLOAT, rsDOUBLE, rsBIT, rsBITSTR, rsBOOL, rsDATE, rsTIME,
                             rsDATETIME, rsDATETIMETZ, rsINTERVAL, rsINTERVALSTR, rsINTERVALYM, rsINTERVALDS, rsGUID,
                             rsDECIMALSTR };
enum TAppPlatform : uint8_t { pfAny, pfx86, pfx64 };
enum TVariableEditType : uint8_t { veSimple, veNumber, veDropDown, veDropDownList, veOptions };

enum TExecState : uint8_t { estNone, estExecute, estSynCheck, estExecPlan, estCancel, estDataPreview };
enum TCallbackParm : uint8_t { cpNone, cpShow, cpClose, cpChar, cpKeyDown, cpKeyUp, cpWheel, cpGetCacheData,
                               cpCacheClear, cpShowPopup, cpConnected, cpConnect, cpGetContext, cpShowContext,
                               cpSynCheck, cpFormat, cpCheckKw, cpGetKwSnips, cpPrepareHint, cpHotTrack,
                               cpHiLiBrackets, cpGetDbm, cpGetObj, cpCommand, cpCtxCommand, cpCtxMSCommand, cpObjCmd,
                               cpSCS, cpHintCmd };

using TObjSet = uint64_t;  // bit n = TObjType member n
using TDbSet = uint16_t;   // bit n = TDbType member n

// An enumeration read from the options file: values outside [0, count) load as the
// default, with a log warning naming the key (a foreign file must not index past a table).
int ReadEnum(const TMyPrefList& l, const char* key, int count, int def);
template <class E>
E ReadEnumT(const TMyPrefList& l, const char* key, int count, E def) {
    return static_cast<E>(ReadEnum(l, key, count, static_cast<int>(def)));
}

struct TFontProps {
    std::wstring name;
    int32_t size = 0;
    int32_t color = 0;
    uint8_t style = 0;
    void Load(const TMyPrefList& l, const std::string& prefix, const TFontProps& def);
    void Save(TMyPrefList& l, const std::string& prefix) const;
};
constexpr int32_t clWindowText = static_cast<int32_t>(0xFF000008);

constexpr int kHotKeyCount = 37;
struct TKeysPref {
    std::array<int32_t, kHotKeyCount> key{};
    void Load(const TMyPrefList& l);
    void Save(TMyPrefList& l) const;
    // Takes every slot whose first version is at most `version`.
    void Merge(const TKeysPref& old, int version);
};
struct THotKeyDef {
    const char* field;
    const char* key;
    int firstVersion;
};
extern const THotKeyDef HotKeyDefs[kHotKeyCount];

struct TStatisticPref {
    bool active = true;
    int32_t typedUser = 0, typedQV = 0, totalUser = 0, totalQV = 0, totalMin = 0;
};

struct TTargetPrefSel {
    TAssistPref* assist = nullptr;
    TFormatRulesPref* rules = nullptr;
    TSnipsPref* snips = nullptr;
    TrfRulesPref* rfPrefs = nullptr;
    int32_t sqlRef = 0;
    void GetRefs(const TTargetPref& pref);
    void SetRefs(TTargetPref& pref) const;
};

struct TCstmMenuItem {
    uint32_t cmd = 0;
    int32_t state = 0, level = 0, resetId = 0;
    std::wstring caption;
};

// Fixed tables.
extern const wchar_t* const DbTypeNames[kDbTypeCount + 1];  // + "ODBC"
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

struct TSqlRefEntry {
    int32_t id = 0;
    TDbType dbType = dbOracle;
    uint32_t version = 0;
    std::wstring name;
};
// Filled by the SQL reference loader, in catalogue order.
extern std::vector<TSqlRefEntry> SqlRefList;
bool FindSqlRefIndex(int32_t id, int& index);
int32_t FindSqlRefId(int dbType, uint32_t version, int azureFlag);
constexpr int32_t kNoSqlRef = 65536;
