#include "datatools/BindTypes.h"

#include "foundation/TextRules.h"

namespace qv {

namespace {

struct TTypeRow {
    const wchar_t* name;
    TBindType bt;
    int defSize; // the size of a text whose declared type carries none
};

// The order matters: the first row whose name begins the type text wins ("interval day"
// before "interval", "long varchar" before "long", "date" before "datetime").
const TTypeRow kTypeRows[] = {
    {L"bfile", btBinary, 0},
    {L"bigint", btInteger, 0},
    {L"binary_float", btFloat, 0},
    {L"binary_double", btFloat, 0},
    {L"binary", btBinary, 0},
    {L"bit", btInteger, 0},
    {L"blob", btBinary, 0},
    {L"bool", btInteger, 0},
    {L"box", btUndefined, 0},
    {L"bytea", btBinary, 0},
    {L"char", btString, 0},
    {L"cidr", btUndefined, 0},
    {L"circle", btUndefined, 0},
    {L"clob", btString, 0},
    {L"cursor", btUndefined, 0},
    {L"datalink", btUndefined, 0},
    {L"date", btTimestamp, 0},
    {L"datetime", btTimestamp, 0},
    {L"dbclob", btUndefined, 0},
    {L"dec", btFloat, 0},
    {L"double", btFloat, 0},
    {L"enum", btInteger, 0},
    {L"float", btFloat, 0},
    {L"graphic", btStringW, 0},
    {L"guid", btGUID, 0},
    {L"image", btBinary, 0},
    {L"inet", btUndefined, 0},
    {L"interval year", btIntervalYM, 0},
    {L"interval day", btIntervalDS, 0},
    {L"interval", btInterval, 0},
    {L"int", btInteger, 0},
    {L"largeint", btInteger, 0},
    {L"line", btUndefined, 0},
    {L"long varchar", btString, 0},
    {L"long raw", btBinary, 0},
    {L"long vargraphic", btUndefined, 0},
    {L"long text", btString, 255},
    {L"longblob", btBinary, 0},
    {L"longint", btInteger, 0},
    {L"longtext", btString, 0},
    {L"long", btString, 255},
    {L"lseg", btUndefined, 0},
    {L"macaddr", btUndefined, 0},
    {L"mediumint", btInteger, 0},
    {L"mediumtext", btString, 255},
    {L"mediumblob", btBinary, 0},
    {L"money", btFloat, 0},
    {L"national", btStringW, 0},
    {L"nchar", btStringW, 0},
    {L"nclob", btStringW, 0},
    {L"ntext", btStringW, 255},
    {L"nvarchar", btStringW, 0},
    {L"num", btFloat, 0},
    {L"oid", btInteger, 0},
    {L"path", btUndefined, 0},
    {L"point", btUndefined, 0},
    {L"polygon", btUndefined, 0},
    {L"raw", btBinary, 0},
    {L"real", btFloat, 0},
    {L"rowid", btInteger, 0},
    {L"rowversion", btUndefined, 0},
    {L"short", btInteger, 0},
    {L"serial", btInteger, 0},
    {L"set", btInteger, 0},
    {L"smalldatetime", btTimestamp, 0},
    {L"smallint", btInteger, 0},
    {L"smallmoney", btFloat, 0},
    {L"smalltext", btString, 0},
    {L"sql_variant", btString, 0},
    {L"sysname", btString, 255},
    {L"table", btUndefined, 0},
    {L"text", btString, 255},
    {L"timespan", btInteger, 0},
    {L"time", btTimestamp, 0},
    {L"tinyblob", btBinary, 0},
    {L"tinyint", btInteger, 0},
    {L"tinytext", btString, 255},
    {L"unichar", btStringW, 0},
    {L"uniqueidentifier", btGUID, 0},
    {L"unitext", btStringW, 255},
    {L"unsigned", btInteger, 0},
    {L"urowid", btUndefined, 0},
    {L"uuid", btGUID, 0},
    {L"varbinary", btBinary, 0},
    {L"varchar", btString, 0},
    {L"vargraphic", btStringW, 0},
    {L"xid", btInteger, 0},
    {L"xml", btStringW, 0},
    {L"year", btInteger, 0},
};
static_assert(sizeof(kTypeRows) / sizeof(kTypeRows[0]) == 89);

int ReadDigits(const std::wstring& s, size_t& i) {
    long long v = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
        if (v < 100000000) v = v * 10 + (s[i] - L'0');
        ++i;
    }
    return int(v);
}

} // namespace

TBindType GetBindType(const std::wstring& typeText, int* size, int* scale) {
    std::wstring s = typeText;
    const size_t cap = s.find(L" - ");
    if (cap != std::wstring::npos) s.erase(0, cap + 3);
    int parsedSize = 0, parsedScale = 0;
    const size_t open = s.find(L'(');
    if (open != std::wstring::npos) {
        size_t i = open + 1;
        parsedSize = ReadDigits(s, i);
        if (size) *size = parsedSize;
        if (i < s.size() && s[i] == L',') {
            ++i;
            parsedScale = ReadDigits(s, i);
            if (scale) *scale = parsedScale;
        }
        s.erase(open);
    }
    if (StartsAsciiText(s, L"num") || StartsAsciiText(s, L"dec"))
        return parsedScale != 0 || parsedSize > 9 ? btFloat : btInteger;
    for (;;) {
        for (const TTypeRow& r : kTypeRows)
            if (StartsAsciiText(s, r.name)) {
                if (r.defSize > 0 && size) *size = r.defSize;
                return r.bt;
            }
        const size_t blank = s.find(L' ');
        if (blank == std::wstring::npos) return btUndefined;
        s.erase(0, blank + 1);
    }
}

bool IsDataTypeName(const std::wstring& word) {
    for (const TTypeRow& r : kTypeRows)
        if (EqualAsciiText(word, r.name)) return true;
    return false;
}

} // namespace qv
