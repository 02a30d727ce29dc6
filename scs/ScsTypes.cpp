/*
 * Holds stateless helpers that turn the source-control enums into display text and object names
 * into file names and back. Type and status lookups index constant tables by enum value, so table
 * order and enum order must change together. The name codec is a pair: encoding escapes dots
 * inside a name, which lets the schema be cut at the first plain dot before decoding. The hashing
 * helpers all end in one digest taken over UTF-8 text.
 */
#include "scs/ScsTypes.h"

#include "foundation/Md5.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Indexed by TSCSObjectType, like kSingular; the "None" entry sits at ot_none and doubles as the
// fallback.
const wchar_t* const kPlural[] = {L"Database",  L"Schema", L"Tables",   L"Views",    L"Procedures",
                                  L"Functions", L"Types",  L"Packages", L"Triggers", L"None"};
const wchar_t* const kSingular[] = {L"Database", L"Schema", L"Table",   L"View",    L"Procedure",
                                    L"Function", L"Type",   L"Package", L"Trigger", L"None"};

struct TStatusText {
    const wchar_t* caption;
    const wchar_t* hint;
};
// Indexed by TSCSObjectStatus, with os_delWS as the last entry; two statuses share the caption
// "Missing" and differ only in the hint.
const TStatusText kStatus[] = {
    {L"", L""},
    {L"Added", L"Item is scheduled for Addition to repository."},
    {L"Conflicting", L"Item updates in workspace conflict with updates in repository."},
    {L"Deleted", L"Item is scheduled for Deletion from repository."},
    {L"Ignored", L"Item is being ignored (marked as an exclusion)."},
    {L"Modified", L"Item has been modified in workspace."},
    {L"Replaced",
     L"Item has been replaced in workspace. This means the file was scheduled for deletion, and then a new "
     L"file with the same name was scheduled for addition in its place."},
    {L"Unversioned", L"Item is new in workspace and it is unversioned yet (created externally)."},
    {L"Missing",
     L"Item present in repository, but absent in workspace. (e.g. you moved or deleted it not using source "
     L"control). For a directory this may also indicate that a directory is incomplete (a checkout or "
     L"update was interrupted)."},
    {L"Missing", L"Item present in repository, but absent in workspace."},
    {L"Out of date", L"Item in workspace is old, newer file is in repository."},
    {L"Changed", L"Item is modified in workspace without using source control system."},
    {L"Deleted Locally", L"Item is deleted in workspace without using source control system."},
};

// "%" has to be in this set, or a literal "%41" in a name would decode to "A". Each character
// listed is below 128, so two hex digits hold it.
bool Encoded(wchar_t c) {
    switch (c) {
        case L'"':
        case L'%':
        case L'*':
        case L'.':
        case L'/':
        case L':':
        case L';':
        case L'<':
        case L'>':
        case L'?':
        case L'\\':
        case L'|':
            return true;
        default:
            return c < 32;
    }
}

int HexVal(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

} // namespace

std::wstring SCSObjectTypeName(TSCSObjectType t, bool singular) {
    // A value past ot_none reads as "None" instead of running off the table.
    const size_t i = t <= ot_none ? size_t(t) : size_t(ot_none);
    return singular ? kSingular[i] : kPlural[i];
}

TSCSObjectType SCSObjectTypeByName(const std::wstring& name) {
    // Only plural folder names from Tables to Triggers match; "Table", "Database" or "Schema" give
    // ot_none.
    for (int t = ot_table; t <= ot_trigger; ++t)
        if (EqualText(name, kPlural[t])) return TSCSObjectType(t);
    return ot_none;
}

TSCSObjectType ObjTypeToSCSObjectType(TObjType t) {
    switch (t) {
        case otDatabase:
            return ot_db;
        case otSchema:
            return ot_sh;
        case otTable:
            return ot_table;
        case otView:
            return ot_view;
        case otProc:
            return ot_procedure;
        case otFunc:
        // Both function kinds fold into one, so the mapping cannot be reversed.
        case otTblFunc:
            return ot_function;
        case otObjType:
            return ot_type;
        case otPackage:
            return ot_package;
        case otTrigger:
            return ot_trigger;
        default:
            return ot_none;
    }
}

std::wstring SCSStatusText(TSCSObjectStatus status, bool asHint) {
    if (status > os_delWS) return L"";
    return asHint ? kStatus[status].hint : kStatus[status].caption;
}

std::wstring SCSEngineName(TSCSEngineType e) {
    switch (e) {
        case scsSVN:
            return L"Subversion";
        case scsTFS:
            return L"Team Foundation";
        case scsGIT:
            return L"Git";
        case scsP4:
            return L"Perforce";
    }
    return L"";
}

// "dbo.T/1" becomes "dbo%2ET%2F1": "." is 0x2E, giving digits 2 and E.
std::wstring EncodeFileName(const std::wstring& name) {
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring r;
    r.reserve(name.size());
    for (wchar_t c : name) {
        if (Encoded(c)) {
            r += L'%';
            r += hex[(c >> 4) & 15];
            r += hex[c & 15];
        } else {
            r += c;
        }
    }
    return r;
}

std::wstring DecodeFileName(const std::wstring& name) {
    // From the end to the start: a "%" decoded from "%25" never starts another escape.
    std::wstring r = name;
    // Also keeps the unsigned subtraction below from wrapping.
    if (r.size() < 3) return r;
    for (size_t p = r.size() - 3 + 1; p-- > 0;) {
        // The length is checked again because r shrinks: "a%%41" becomes "a%A", where the
        // remaining "%" has only one character after it and stays.
        if (r[p] != L'%' || p + 2 >= r.size()) continue;
        const int h = HexVal(r[p + 1]), l = HexVal(r[p + 2]);
        // A "%" without two hex digits after it is kept literally.
        if (h < 0 || l < 0) continue;
        r.replace(p, 3, 1, wchar_t(h * 16 + l));
    }
    return r;
}

std::wstring ExtractSchemaName(const std::wstring& name) {
    const size_t p = name.find(L'.');
    // Cutting precedes decoding: "a%2Eb.T1" yields schema "a.b". Without a dot the result is
    // empty.
    return p == std::wstring::npos ? std::wstring() : DecodeFileName(name.substr(0, p));
}

std::string MD5HexA(const std::wstring& text) { return Md5HexOf(EncodeUtf8(text)); }
std::wstring MD5Hex(const std::wstring& text) { return DecodeUtf8(MD5HexA(text)); }

std::wstring ReadFileRaw(const std::wstring& file) {
    std::wstring text;
    // A failed load and an empty file look the same to callers, and so get the same FileMD5.
    if (!LoadFileText(file, text)) text.clear();
    return text;
}

// Hashes the loaded text re-encoded as UTF-8, not the bytes on disk, so it compares with MD5Hex of
// a text.
std::wstring FileMD5(const std::wstring& file) { return MD5Hex(ReadFileRaw(file)); }

} // namespace qv
