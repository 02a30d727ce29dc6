// The rows and objects of the catalogue cache and the completion request that names them: fixed
// 272-byte rows fetched straight from the catalogue queries, 20-byte objects that point at them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assist/KwTables.h"
#include "assist/cache/CachePrefs.h"

namespace qv {

class TCacheExProps;
class TAssistTarget; // assist/cache/AssistContext.h

// Character arrays are UTF-16 and zero-terminated within their capacity, on every platform.
#pragma pack(push, 1)
struct TCacheRaw {
    union {
        struct {
            char16_t name[132];
            char typ[2];
            uint16_t subId;
            int32_t objId;
        };
        struct {
            char16_t server[72];
            char16_t login[64];
        }; // context, row 0
        struct {
            char16_t database[72];
            char16_t schema[64];
        }; // context, row 1
        struct {
            char16_t col_name[64];
            char16_t col_type[60];
            char col_isnull, col_key, col_index;
        };
        struct {
            char16_t arg_name[64];
            char16_t arg_type[60];
            char arg_inout;
            uint16_t arg_overload;
            uint8_t arg_level, arg_, arg_flags;
        };
        struct {
            char16_t join_reftbl[72];
            char16_t join_refsch[64];
        }; // join, row 0
        struct {
            char16_t join_refcol[72];
            char16_t join_col[64];
        }; // join, row 1
        struct {
            char16_t join_typ[136];
        }; // join, row 2
        struct {
            char16_t name_[128];
            const char16_t* comment;
        }; // custom objects
        struct {
            uint8_t typPad_[264];
            union {
                uint16_t typW;
                uint32_t typDW;
            };
        };
        struct {
            char16_t obj_name[100];
            char16_t obj_type[32];
        }; // extended object
        uint8_t bytes[272];
    };

    void SetName(const std::wstring& s);    // at most 131 characters
    void SetColName(const std::wstring& s); // at most 63
    void SetArgName(const std::wstring& s) { SetColName(s); }
    void SetColType(const std::wstring& s); // at most 59, at offset 128
    void SetArgType(const std::wstring& s) { SetColType(s); }
    void SetTyp(const char* code); // one or two characters
    void SplitType();
    std::wstring Name() const;
    std::wstring SpecificName() const;
    std::wstring ColumnType() const;
    std::wstring GetJionType() const;
    bool IsComments() const { return (arg_flags & 2) != 0; }
    // A row of zero bytes, as fetched rows start.
    static TCacheRaw Zero() {
        TCacheRaw r;
        for (uint8_t& b : r.bytes) b = 0;
        return r;
    }
};

// The measured widths of the completion list live beside the rows, never inside the text
// capacities: a 128-character name or a long type would otherwise be overwritten by them.
struct TCacheRawDisp {
    bool name_isLong = false, type_isLong = false, comm_isLong = false;
    uint16_t name_width = 0, type_width = 0, comm_width = 0; // 0 = not measured
};

struct TCacheObject {
    TCacheRaw* raw;
    TCacheExProps* exProps;
    union {
        uint8_t typ;
        struct {
            uint8_t typLo_;
            uint8_t typKw;
        };
        uint16_t typW;
    };
    uint16_t subId; // 0 not loaded, 1 loaded and empty, 2.. child array id

    // Callers check for null objects; OTypeOf and friends take a possibly null pointer.
    TObjType OType();
    TObjType DType();
    TObjType SynType();
    TQueryType QType();
    std::wstring GetObjTypeName(TDbType dbType);
    TCacheRaw* get_raw(int n) { return n <= 0 ? raw : raw + n; }
    std::wstring name() const { return raw ? raw->Name() : std::wstring(); }
    std::wstring server() const;
    std::wstring login() const;
    std::wstring database() const;
    std::wstring schema() const;
    std::wstring join_reftbl() const;
    std::wstring join_refsch() const;
    std::wstring join_refcol() const;
    std::wstring join_col() const;
    std::wstring join_typ() const;
    wchar_t GetJoinDir() const;
    std::wstring GetJoinId() const;
    std::wstring GetComment() const;
};
#pragma pack(pop)
using PCacheRaw = TCacheRaw*;
inline TObjType OTypeOf(TCacheObject* o) { return o ? o->OType() : otNone; }
inline TObjType SynTypeOf(TCacheObject* o) { return o ? o->SynType() : otNone; }
inline TQueryType QTypeOf(TCacheObject* o) { return o ? o->QType() : qtNone; }
using PCacheObject = TCacheObject*;

static_assert(sizeof(TCacheRaw) == 272, "catalogue rows are fetched with a 272-byte stride");
static_assert(sizeof(TCacheObject) == 2 * sizeof(void*) + 4, "objects are two pointers and two small fields");

struct TCacheMap {
    int pos = 0, len = 0;
};
using TCacheRawArr = std::vector<TCacheRaw>;
using TCacheObjArr = std::vector<TCacheObject>;
using TCacheMapArr = std::vector<TCacheMap>;

struct TKwSnipsRef {
    const void* kwSnip = nullptr; // the keyword or snippet source list
    int kwObjID = 0;              // 0 not built, 1 empty
    int kwPrefId = 0;
};

// One context entry of the statement at the caret (a FROM table, an alias, a CTE).
struct TAssistCtxData {
    std::wstring token, caption, prefix, alias;
    int subId = 0;
    TQueryType qType = qtNone;
    bool isAlias = false;
};
using TAssistCtxArr = std::vector<TAssistCtxData>;

using TContextType = uint8_t; // the completion contexts of the trigger analysis
class TQueryPref;

// One completion request, passed by pointer through the subsystem.
struct TAssistData {
    PCacheObject pobj[5] = {}; // 0 server context, 1 database, 2 schema, 3 object, 4 sub-object
    PCacheObject ctxSrv = nullptr;
    TContextType ctxType = 0;
    TKwType ctxKw = kwNone;
    uint8_t ctxId = 0;
    bool ctxBrace = false;
    TAssistTarget* trm = nullptr; // the request's target
    int commas = 0;
    const wchar_t* filter = L"";
    TQueryPref* qPref = nullptr;
    TQueryType qType = qtNone;
    TDbType dbType = dbOracle;
    wchar_t key = 0;
    TContextType ctxType0 = 0;
    bool isForce = false, isDot = false, isExpand = false, isLevelExp = false;
    uint8_t eqvName = 0;
    bool isCatalog = false, isCatJoins = false, isOneDefine = false, isDdl = false, isKeyCols = false;
    TObjSet filterTypes = 0;

    std::wstring GetCtxDB() const;
    std::wstring GetCtxSchema() const;
    std::wstring GetObjName() const;
    bool isExObject() const;
    PCacheObject ObjRef() const;
    void Clear(bool all);
};
using PAssistData = TAssistData*;

// One constraint, index or trigger of a table.
enum TTblObjType : uint8_t {
    totUnknown,
    totCheck,
    totDefault,
    totForeignKey,
    totIndex,
    totPrimaryKey,
    totStatistic,
    totTrigger,
    totUniqueKey
};
class TTableObjectData {
public:
    std::wstring name, typ, colInfo, definition;
    TCacheExProps* exProps = nullptr;
    std::wstring ObjName() const;
    TTblObjType OType() const;
};
// "CONSTRAINT", "TRIGGER", "INDEX" or "" for the comment statements of a sub-object kind.
const wchar_t* TblObjCommentKind(TTblObjType t);

struct TQueryTypeInfo {
    int fetchCnt;
    uint8_t rowsPer, level, sqlFirst, sqlLast, catFirst, catLast, listCols;
    const char* name;
};
extern const TQueryTypeInfo QueryTypeInfo[qtObjArgs + 1];

TObjType StrToOType(const std::wstring& code);
// "YYYY-MM-DD[ T]HH:MM[:SS[.fff]]" as days since 30 December 1899; false when it is not one.
bool TextToDateTime(const std::wstring& s, double& out);
TObjType StrToDType(const std::wstring& typeName);

// Case-insensitive comparison of a row text with a string (UTF-16 against wchar_t).
int CompareText16(const char16_t* a, const wchar_t* b, int maxLen = 1 << 30);
std::wstring Str16(const char16_t* s, int maxLen);
void Copy16(char16_t* dest, const std::wstring& s, int maxChars); // maxChars without the terminator

} // namespace qv
