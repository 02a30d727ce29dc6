// Enumerations, sets, records and fixed tables shared by nearly every subsystem. Member
// order is part of the options file (stored as integers) and of the messages between
// subsystems: never reorder.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SysColors.h"
#include "foundation/Kinds.h"   // the database, client, object, query and storage kinds
#include "foundation/LogUnit.h" // TErrorHandling

namespace qv {

class TMyPrefList;
class TAssistPref;
class TFormatRulesPref;
class TSnipsPref;
class TrfRulesPref;
class TTargetPref;

enum TKwConvert : uint8_t { toNone, toUpper, toLower, toInitCaps, toCustom, toUpperNoFuncs };
enum TTargetIntegr : uint8_t { tiContext, tiTop, tiFull, tiNone };
enum TTargetScope : uint8_t { tsGlobal, tsProcess, tsWindow };
enum TJumpType : uint8_t { jtNone, jtAll, jtTip };
enum TQualifyType : uint8_t { qwNone, qwSchema, qwDb, qwSchemaUdf };
enum THistorySort : uint8_t { hsMRU, hsMFU, hsFixed };
enum TCommasPosType : uint8_t { cmNone, cmStackTrail, cmStackLead, cmStackLead2, cmWrapped };
enum TSpacePosType : uint8_t { spNone, spCompact, spBefore, spAfter, spBoth };
enum TSeparateSql : uint8_t { seNone, seMulti, seAll, seAllConsec };
enum TDBExplOption : uint8_t { poNo, poYes, poAlways, poNever };
enum TSCSEngineType : uint8_t { scsSVN, scsTFS, scsGIT, scsP4 };
enum TAppPlatform : uint8_t { pfAny, pfx86, pfx64 };
enum TVariableEditType : uint8_t { veSimple, veNumber, veDropDown, veDropDownList, veOptions };

enum TExecState : uint8_t { estNone, estExecute, estSynCheck, estExecPlan, estCancel, estDataPreview };
enum TCallbackParm : uint8_t {
    cpNone,
    cpShow,
    cpClose,
    cpChar,
    cpKeyDown,
    cpKeyUp,
    cpWheel,
    cpGetCacheData,
    cpCacheClear,
    cpShowPopup,
    cpConnected,
    cpConnect,
    cpGetContext,
    cpShowContext,
    cpSynCheck,
    cpFormat,
    cpCheckKw,
    cpGetKwSnips,
    cpPrepareHint,
    cpHotTrack,
    cpHiLiBrackets,
    cpGetDbm,
    cpGetObj,
    cpCommand,
    cpCtxCommand,
    cpCtxMSCommand,
    cpObjCmd,
    cpSCS,
    cpHintCmd
};
// The record that goes with a callback code that carries a message: the message, its two
// parameters and one pointer, which names a target (what the code's owner asks of it) or, for
// cpCheckKw, the word (wPar its length, lPar the quote character in use, 0 none).
struct TCallbackMsg {
    uint32_t msg = 0;
    uintptr_t wPar = 0;
    intptr_t lPar = 0;
    union {
        void* trm = nullptr;
        const wchar_t* pch;
    };
};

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

struct TSqlRefEntry {
    int32_t id = 0;
    TDbType dbType = dbOracle;
    uint32_t version = 0; // major << 16 | minor; 0 when the catalogue gives none
    std::wstring name;
    std::wstring res;       // full path of the compiled rule file
    std::wstring searchUrl; // web-search address with "%RULE%"; empty: no web search
};
// Filled by the SQL reference loader, in catalogue order.
extern std::vector<TSqlRefEntry> SqlRefList;
bool FindSqlRefIndex(int32_t id, int& index);
int32_t FindSqlRefId(int dbType, uint32_t version, int azureFlag);
constexpr int32_t kNoSqlRef = 65536;

} // namespace qv
