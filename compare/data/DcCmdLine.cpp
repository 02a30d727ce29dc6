// The command-line data compare ("dc"): both sides resolved from saved connections and dotted
// paths, compared on the calling thread, the differences written to the result file. It never
// synchronises. A run that could not do what it was asked says so in its code: a side whose
// path matched nothing, a table that failed and a result file that could not be written are
// failures, so a misspelt scheduled job does not succeed every night.
#include "compare/data/DataCompare.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// An empty or blank path gives no parts, which the caller reports as an invalid name. Otherwise
// ParseQualName splits the text and each part is trimmed on its own.
std::vector<std::wstring> PathParts(const std::wstring& path, TDbType db) {
    std::vector<std::wstring> parts;
    if (TrimStr(path).empty()) return parts;
    TStringArr raw;
    ParseQualName(path, raw);
    for (const std::wstring& p : raw) {
        std::wstring t = TrimStr(p);
        TToken tok;
        tok.Init(t.c_str(), db);
        // Quotes come off only when the first token is a delimited identifier that ends exactly
        // where the part ends. A part with anything after the closing quote stays as typed.
        if (tok.Next() == ttDelimIdent && tok.pEnd() == t.c_str() + t.size()) t = tok.Text();
        parts.push_back(t);
    }
    return parts;
}

// One side: its saved connection, connected, and the parts of its path.
int ResolveCmdLineSide(TItemParams& p, const std::wstring& conn, const std::wstring& path, const TDcCmdEnv& env) {
    auto log = [&](const std::wstring& text, int type) {
        if (env.log) env.log(text, type);
    };
    // The connection is checked before the path, because the path can only be split and assigned
    // once the database kind is known. Zero means the side is resolved; any other value becomes
    // the result of the whole run.
    TAssistManager* am = env.findConnection ? env.findConnection(conn) : nullptr;
    if (!am) {
        log(L"Connection preferences not found: \"" + conn + L"\"", 2);
        return 12;
    }
    if (!am->dbm || !am->dbm->connected) {
        log(L"Cannot connect to database: \"" + conn + L"\"", 2);
        return 13;
    }
    p.am = am;
    p.connName = conn;
    const TDbType kind = am->dbm ? am->dbm->dbType : dbOracle;
    const std::vector<std::wstring> parts = PathParts(path, kind);
    if (parts.empty()) {
        log(L"Invalid name: \"" + path + L"\"", 2);
        return 50;
    }
    // Parts are assigned from the left. With a kind that has both levels, "a.b.c" gives database
    // a, schema b and object c; with other kinds "b.c" starts at the schema. Levels left out stay
    // as they were, and a part left over after the object makes the name invalid.
    size_t i = 0;
    if (HasDbAndSchema(kind)) p.dbName = parts[i++];
    if (i < parts.size()) p.schName = parts[i++];
    if (i < parts.size()) p.tabelName = parts[i++];
    if (i < parts.size()) {
        log(L"Invalid name: \"" + path + L"\"", 2);
        return 50;
    }
    return 0;
}

} // namespace

// Letters may come in any order and repeat without effect, and an unknown letter is passed over
// silently.
TCmdOptions DcOptionsOfLetters(const std::wstring& letters) {
    TCmdOptions o;
    for (wchar_t c : letters) {
        switch (c) {
            case L's':
                o.IgnorSystemColumns = true;
                break;
            case L'b':
                o.IgnorBlob = true;
                break;
            case L'c':
                o.CaseSensMatching = true;
                break;
            case L't':
                o.IgnorTrailingSpaces = true;
                break;
            case L'n':
                o.TreatNullString = true;
                break;
            case L'x':
                o.DisableTriggers = true;
                break;
            case L'y':
                o.DisableConstraints = true;
                break;
            default:
                break;
        }
    }
    return o;
}

// The reverse of DcOptionsOfLetters, in a fixed order: flags given as "ts" come back as "st".
// IgnorMatching and OnError have no letter, so they are not carried.
std::wstring DcLettersOfOptions(const TCmdOptions& o) {
    std::wstring s;
    if (o.IgnorSystemColumns) s += L's';
    if (o.IgnorBlob) s += L'b';
    if (o.CaseSensMatching) s += L'c';
    if (o.IgnorTrailingSpaces) s += L't';
    if (o.TreatNullString) s += L'n';
    if (o.DisableTriggers) s += L'x';
    if (o.DisableConstraints) s += L'y';
    return s;
}

// Builds the job as CR LF separated lines with no break after the last one. The outfile line is
// left out when no file is set, while dcflags is written even when no option is on.
std::wstring DcJobText(const TComparatorParams& p, TDbType srcKind, TDbType dstKind, const std::wstring& outFile,
                       const TCmdOptions& o) {
    std::wstring s = L"dc\r\nsrcconn=" + p.Src.connName + L"\r\ndstconn=" + p.Dst.connName + L"\r\nsrcname=" +
                     p.Src.NamePath(srcKind) + L"\r\ndstname=" + p.Dst.NamePath(dstKind) + L"\r\n";
    if (!outFile.empty()) s += L"outfile=" + outFile + L"\r\n";
    return s + L"dcflags=" + DcLettersOfOptions(o);
}

int DataCompareExecFromCmdLine(const std::wstring& srcConn, const std::wstring& dstConn, const std::wstring& srcName,
                               const std::wstring& dstName, const std::wstring& outFile, const std::wstring& flags,
                               const TDcCmdEnv& env) {
    auto log = [&](const std::wstring& text, int type) {
        if (env.log) env.log(text, type);
    };
    TDataComparator cmp;
    TComparatorParams params;
    const std::wstring conns[2] = {srcConn, dstConn}, paths[2] = {srcName, dstName};
    for (int side = 0; side < 2; ++side) {
        const int code = ResolveCmdLineSide(side ? params.Dst : params.Src, conns[side], paths[side], env);
        if (code) return code;
    }
    // The options must be complete before DoMapObjects, since loading the columns already reads
    // IgnorBlob and IgnorSystemColumns. The two fields below are set after this assignment because
    // it replaces the whole structure.
    cmp.CompareOptions = DcOptionsOfLetters(flags);
    cmp.CompareOptions.IgnorMatching = !params.Src.tabelName.empty();
    cmp.CompareOptions.OnError = oeContinue;
    cmp.DoMapObjects(params);
    int result = 0;
    for (int side = 0; side < 2; ++side) {
        const TCmdTables& t = side ? cmp.Dst : cmp.Src;
        if (t.Count() == 0) {
            log(std::wstring(side ? L"Destination" : L"Source") + L" object \"" + paths[side] + L"\" matched nothing.",
                2);
            // An unmatched side does not end the run: the result file is still written, and 50
            // stays the code, since the later failures set theirs only when none is set yet.
            result = 50;
        }
    }
    // The thread object lives on the stack and Execute is called directly. Start would not do
    // here, because it runs detached and ends by deleting the object.
    TSpeedupScanThread thread({env.log, nullptr}, nullptr);
    thread.Init(cmp);
    thread.Execute();
    if (!outFile.empty()) {
        const std::wstring err = cmp.SaveResultToXml(outFile, params);
        if (!err.empty()) {
            log(err, 2);
            if (!result) result = 3;
        }
    }
    // One object asked for and not comparable (no paired key) is a failure as well.
    for (const auto& m : cmp.items)
        if (m->MapState() == mapLike && !m->theSame && m->ColumnsMap.DiffKind() >= 2) {
            log(L"Table " + m->Src->ObjPath() + L" has no matching primary key: it was not compared.", 2);
            // A pair without a usable key fails the run only when a source object was named, which
            // is what IgnorMatching records here. In a compare of a whole schema it is only
            // logged.
            if (cmp.CompareOptions.IgnorMatching && !result) result = 51;
        }
    if (thread.failed && !result) result = 51;
    return result;
}

} // namespace qv
