// The package header parser: members of an Oracle package header, fed one fetched source line at
// a time, into one raw array of the cache that owns the parser.
#include "assist/cache/PackageParser.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// The words of a declaration that the general keyword tables do not give, looked up first.
TKwType PkgWordKind(const TEditToken& t) {
    static const struct {
        const wchar_t* w;
        TKwType k;
    } words[] = {
        {L"is", kwAs},         {L"end", kwEnd},         {L"cursor", kwCursor},  {L"pragma", kwPragma},
        {L"record", kwRecord}, {L"subtype", kwSubtype}, {L"constant", kwConst}, {L"exception", kwException},
    };
    // A word in quotes is an identifier, so a member called "END" does not match this table.
    if (t.len < t.TrueLen()) return kwUnknown; // a quoted name
    for (const auto& w : words)
        if (t.Eqv(w.w)) return w.k;
    return kwUnknown;
}

} // namespace

// The array number is dropped as well, so the next package's members go into an array of their
// own.
void TPackageParser::Reset() { st_ = TState(); }

// A declaration may span several fetched lines, so its name, kind and type text stay in st_ until
// the semicolon that turns them into a row. The line "c_max CONSTANT NUMBER := 10;" gives the name
// "c_max", the code "Pc" and the type "NUMBER := 10".
void TPackageParser::Feed(TEditManager& edit) {
    TEditCtrl& ec = *edit.ec;
    // The fetched line sits in the line cache from its third character on, ended by a NUL.
    TEditToken& line = ec.line;
    if (line.txt.size() < 4) line.txt.resize(4, 0);
    size_t cap = line.txt.size() - 2;
    size_t n = 0;
    while (n < cap && line.txt[n + 2]) ++n;
    // Two characters stand before the text, and the line feed and NUL written below need two more
    // after it.
    if (line.txt.size() < n + 4) line.txt.resize(n + 4, 0);
    line.len = int(n);
    line.pos.sPos = line.pos.sLine = line.pos.eLine = 0;
    line.pos.ePos = int(n);
    // These switches belong to the editor and are put back at the end of the method, so the loop
    // must be left by break, not by return.
    const bool hideComm = ec.hideComm, hideCommOff = ec.hideCommOff, oneLine = ec.isOneLine;
    ec.hideComm = false;
    ec.hideCommOff = true;
    ec.isOneLine = true;
    line.txt[0] = L'\r';
    line.txt[1] = L'\n';
    line.txt[n + 2] = L'\n';
    line.txt[n + 3] = 0;
    // A token at the start of this line never follows the previous line's text directly.
    st_.pos = -1;
    // Taken only after the resizing above, which may move the buffer.
    const wchar_t* text = line.txt.data() + 2;

    // Touching tokens are joined as they stand and others get a single blank, whatever gap,
    // comment or line break lay between them.
    auto appendText = [&](int s, int e) {
        if (!st_.type.empty() && s != st_.pos) st_.type += L' ';
        st_.type.append(text + s, text + e);
        st_.pos = e;
    };
    auto addMember = [&] {
        if (st_.rawId == 0) st_.rawId = c_.AllocRaw(0, false);
        TCacheRaw row = TCacheRaw::Zero();
        row.SetColName(st_.name);
        const char* code = "Pv";
        switch (st_.kind) {
            case kwType:
                code = "Pt";
                break;
            case kwConst:
                code = "Pc";
                break;
            case kwException:
                code = "Pe";
                break;
            case kwRecord:
                code = "Pr";
                break;
            case kwSubtype:
                code = "Ps";
                break;
            case kwCursor:
                code = "Pu";
                break;
            default:
                break;
        }
        row.SetTyp(code);
        if (st_.kind == kwRecord) {
            size_t br = st_.type.find(L'(');
            // 1 marks a record without known fields. It stays when the text has no bracket or
            // ParseColumns leaves rid at -1.
            row.subId = 1;
            if (br != std::wstring::npos) {
                std::wstring fields = st_.type.substr(br + 1);
                fields.push_back(0);
                int rid = -1;
                c_.ParseColumns(fields.data(), dbOracle, true, &rid);
                int id = rid >= 0 ? c_.FillObj(rid) : 1;
                row.subId = uint16_t(id);
            }
        } else if (st_.kind != kwException && st_.kind != kwCursor) {
            row.SetColType(st_.type);
        }
        c_.raw[size_t(st_.rawId)].push_back(row);
    };

    TEditToken tk;
    int at = 0;
    while (true) {
        tk.pos.sPos = tk.pos.ePos = at;
        tk.pos.sLine = tk.pos.eLine = 0;
        if (!ec.GetTokenR(tk, 1) || tk.pos.sLine != 0 || tk.pos.sPos >= int(n)) break;
        TKwType k = PkgWordKind(tk);
        if (k == kwUnknown) k = edit.IsKW(tk, true, false);
        if (k == kwEol) break;
        const int s = tk.pos.sPos;
        // At least one character further, so an empty token cannot hold the loop in place.
        at = std::max(tk.pos.ePos, s + 1);
        // Comments are tested before everything else, so a semicolon inside one ends neither a
        // declaration nor a skip.
        if (st_.skipComm) {
            if (k == st_.skipComm) st_.skipComm = kwNone;
            continue;
        }
        if (k == kwCommLine) break;
        if (k == kwCommL) {
            st_.skipComm = kwCommR;
            continue;
        }
        // Literals are stepped over even while skipping, for the same reason. A doubled apostrophe
        // reads as two touching literals, which appendText joins again without a blank.
        if (k == kwQuote) {
            int e = s + 1;
            while (e < int(n) && text[e] != L'\'' && text[e] != L'\n') ++e;
            if (e < int(n) && text[e] == L'\'') ++e;
            if (!st_.name.empty() && !st_.skipUntil) appendText(s, e);
            at = e;
            continue;
        }
        if (st_.skipUntil) {
            if (k == st_.skipUntil) st_.skipUntil = kwNone;
            continue;
        }
        switch (k) {
            case kwAs:
                break;
            case kwSemi:
                if (!st_.name.empty()) addMember();
                st_.name.clear();
                st_.type.clear();
                st_.kind = kwNone;
                break;
            case kwProc:
            case kwFunc:
            case kwEnd:
            case kwPragma:
                if (st_.name.empty()) st_.skipUntil = kwSemi;
                break;
            case kwType:
            case kwConst:
            case kwException:
            case kwSubtype:
            case kwCursor:
                // The first kind word wins, so "TYPE t IS REF CURSOR" stays a type.
                if (st_.kind == kwNone) st_.kind = k;
                break;
            case kwRecord:
                if (st_.kind == kwType) st_.kind = kwRecord;
                break;
            default:
                // The first ordinary word is the member's name; what follows it builds the type
                // text.
                if (st_.name.empty()) {
                    st_.name.assign(text + s, text + tk.pos.ePos);
                    st_.pos = tk.pos.ePos;
                } else
                    appendText(s, tk.pos.ePos);
                break;
        }
    }
    ec.hideComm = hideComm;
    ec.hideCommOff = hideCommOff;
    ec.isOneLine = oneLine;
}

} // namespace qv
