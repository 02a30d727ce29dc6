// The source code of a catalogue object: from an outside extraction program or the built-in
// method of the database kind, then from the options' "DDL" query.
#include "assist/cache/AssistDdl.h"

#include "assist/cache/DdlTools.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <filesystem>

namespace qv {

namespace {

size_t FindText(const std::wstring& s, const std::wstring& what, size_t from = 0) {
    const std::wstring us = UpperStr(s), uw = UpperStr(what);
    return us.find(uw, from);
}

std::wstring ToCrLf(std::wstring s) {
    std::wstring r;
    r.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'\n' && (i == 0 || s[i - 1] != L'\r')) r += L'\r';
        r += s[i];
    }
    return r;
}

// The names the tool run is traced with, the password never among them.
void TraceRun(const TToolCommand& cmd) {
    std::wstring params;
    for (const auto& a : cmd.args) params += (params.empty() ? L"" : L" ") + QuoteCmdArg(a);
    TraceTitled(L"Execute filename", cmd.program);
    TraceTitled(L"Execute params", params);
}

} // namespace

void (*DdlOpenUrl)(const std::wstring& url) = nullptr;
std::atomic<bool> SmoWarningShown{false};

const wchar_t* const kSmoDownloadUrl =
    L"https://www.microsoft.com/en-us/download/search?q=SQL+Server+2008+Shared+Management+Objects";

// Runs the tool; success is exit code 0 with some output (a time-out keeps the output so far).
bool RunDdlUtility(TAssistManager& am, const TToolCommand& cmd, const std::wstring& objName, std::wstring& out) {
    TraceRun(cmd);
    TToolResult r = RunToolCommand(cmd);
    out = r.out;
    // SQL Server's helper cannot reach the management objects: the user is told once per
    // process where to get them.
    if (am.dbm && am.dbm->dbType == dbSqlServer && r.err.rfind(L"DLL Error:", 0) == 0 &&
        !SmoWarningShown.exchange(true)) {
        am.lastError = L"Quorvane is unable to load Microsoft SQL Server Shared Management Objects (SMO).";
        TraceTitled(L"Execute error (01)", L"DLL Error");
        const std::wstring text = am.lastError +
                                  L" SMO components are required for code reverse engineering and DDL generation. "
                                  L"Click OK to download and install 2008 version of SMO components (" +
                                  kSmoDownloadUrl + L") or click Cancel to abort this operation.";
        if (MsgBox(text, L"Quorvane - Warning", mb::OkCancel | mb::IconWarning) == mb::IdOk && DdlOpenUrl)
            DdlOpenUrl(kSmoDownloadUrl);
        return r.code == 0 && !TrimStr(r.out).empty();
    }
    if (r.code == kToolTimeout) {
        am.lastError = L"A timeout occurred while waiting for DDL extraction utility " + cmd.program +
                       L" to retrieve the code of " + objName;
        TraceTitled(L"Execute warning (03)", am.lastError);
        return true;
    }
    if (r.code == kToolNotStarted) {
        am.lastError = L"Could not execute " + cmd.program + (r.err.empty() ? L"" : L": " + TrimStr(r.err));
        TraceTitled(L"Execute error (04)", am.lastError);
        return false;
    }
    if (r.code == kToolAborted) {
        am.lastError = L"The DDL extraction was cancelled.";
        return false;
    }
    if (TrimStr(r.out).empty() && !TrimStr(r.err).empty()) {
        am.lastError = TrimStr(r.err);
        TraceTitled(L"Execute error (02)", am.lastError);
        return false;
    }
    if (TrimStr(r.out).empty()) {
        am.lastError = L"DDL extraction utility " + cmd.program + L" failed to retrieve the code of " + objName;
        TraceTitled(L"Execute warning (04)", am.lastError);
        return false;
    }
    return r.code == 0;
}

namespace {

// The statement that begins at the earliest start word at or after pos and ends at the next ";".
std::wstring CutStatement(const std::wstring& text, size_t& pos, std::initializer_list<std::wstring> words) {
    size_t best = std::wstring::npos;
    for (const std::wstring& w : words) best = std::min(best, FindText(text, w, pos));
    if (best == std::wstring::npos) return {};
    size_t end = text.find(L';', best);
    if (end == std::wstring::npos) return {};
    pos = end;
    return text.substr(best, end - best + 1);
}

// pg_dump's output from its first CREATE: the trailing comment lines cut, and the client
// commands of newer releases that only psql understands dropped. False: it did not end in a
// comment line (the text stays as it is).
bool TrimPgDump(std::wstring& text) {
    text = ToCrLf(text);
    std::wstring kept;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find(L"\r\n", p);
        size_t next = e == std::wstring::npos ? text.size() : e + 2;
        std::wstring line = text.substr(p, next - p);
        if (!(StartsText(L"\\restrict ", line, 10) || StartsText(L"\\unrestrict ", line, 12))) kept += line;
        p = next;
    }
    size_t at = FindText(kept, L"CREATE");
    if (at == std::wstring::npos) {
        text.clear();
        return false;
    }
    text = TrimStr(kept.substr(at));
    size_t cut = std::wstring::npos;
    size_t endLine = text.size();
    while (true) {
        size_t mark = text.rfind(L"\r\n", endLine == 0 ? 0 : endLine - 1);
        if (mark == std::wstring::npos || mark + 2 > text.size() || text.compare(mark + 2, 2, L"--") != 0) break;
        cut = mark;
        if (mark == 0) break;
        endLine = mark;
    }
    if (cut == std::wstring::npos) return false;
    text = TrimStr(text.substr(0, cut));
    return true;
}

// Unqualified names after CREATE [OR REPLACE] kind get the schema in front.
std::wstring QualifyCreates(const std::wstring& text, const std::wstring& schema, TDbType dbType) {
    std::wstring src = text;
    std::vector<std::pair<size_t, bool>> at; // insert positions
    TToken t;
    t.Init(src.c_str(), dbType);
    while (t.Next() != ttEof) {
        if (!t.IsEqv(L"CREATE")) continue;
        TToken k = t;
        k.Next();
        if (k.IsEqv(L"OR")) {
            k.Next();
            if (k.IsEqv(L"REPLACE")) k.Next();
        }
        if (!(k.IsEqv(L"FUNCTION", L"PROCEDURE", L"PACKAGE") || k.IsEqv(L"TYPE", L"TRIGGER", L"VIEW") ||
              k.IsEqv(L"TABLE", L"SEQUENCE")))
            continue;
        TToken n = k;
        n.Next();
        if (n.IsEqv(L"BODY")) n.Next();
        TToken after = n;
        after.Next();
        if (after.len == 1 && *after.p == L'.') continue; // already qualified
        if (n.len == 0) continue;
        at.push_back({size_t(n.p - src.c_str()), true});
        t = n;
    }
    std::wstring prefix = DelimName(schema, dbType) + L".";
    for (auto it = at.rbegin(); it != at.rend(); ++it) src.insert(it->first, prefix);
    return src;
}

const wchar_t* CustomKindWord(TObjType t) {
    switch (t) {
        case otTable:
            return L"TABLE";
        case otView:
            return L"VIEW";
        case otMView:
            return L"MVIEW";
        case otProc:
            return L"PROCEDURE";
        case otFunc:
        case otTblFunc:
            return L"FUNCTION";
        case otSynonym:
            return L"SYNONYM";
        case otSynPublic:
            return L"SYNPUBLIC";
        case otSequence:
            return L"SEQUENCE";
        case otObjType:
            return L"TYPE";
        case otPackage:
            return L"PACKAGE";
        default:
            return nullptr;
    }
}

} // namespace

// The environment entry that carries the password to a configured extraction program.
const wchar_t* const kDdlPasswordVar = L"QV_DDL_PASSWORD";

void TDBObjInfo::Fill(const TAssistData& src, TDbType dbType, TAssistTarget* trm) {
    ad = TAssistData();
    for (int i = 0; i < 4; ++i) {
        if (!src.pobj[i] || !src.pobj[i]->raw) continue;
        // Context objects use two rows (server and database); other objects one.
        raws[i][0] = src.pobj[i]->raw[0];
        raws[i][1] = i == 0 ? src.pobj[i]->raw[1] : TCacheRaw::Zero();
        objs[i] = *src.pobj[i];
        objs[i].raw = raws[i];
        objs[i].exProps = nullptr;
        objs[i].subId = 0;
        ad.pobj[i] = &objs[i];
    }
    ad.ctxSrv = ad.pobj[0];
    ad.dbType = dbType;
    ad.trm = trm;
}

std::wstring TAssistManager::pgFunctionArgs(TAssistData& ad) {
    if (!IsPgFamily(pref->dbType) || !ad.pobj[3]) return {};
    TObjType t = ad.pobj[3]->OType();
    if (t != otProc && t != otFunc && t != otTblFunc) return {};
    ad.qType = qtArgs;
    int arr = CacheGetData(ad);
    std::wstring r;
    int retRows = 0;
    if (arr > 1)
        for (auto& a : cache->obj[size_t(arr)]) {
            char mode = a.raw->arg_inout;
            if (mode == 'C' || mode == 'R') {
                if (++retRows > 1) break;
                continue;
            }
            if (!r.empty()) r += L", ";
            r += (mode == 'O' ? L"out " : L"in ") + Str16(a.raw->arg_type, 60);
        }
    return L"(" + r + L")";
}

namespace {

// The helper library's word for the kind; null: the library is not asked (the DDL query serves).
// The accurate form names the kinds the management objects script exactly.
const wchar_t* HelperKindWord(PCacheObject obj, bool accurate) {
    const bool dataType = obj->raw && obj->raw->typ[0] == 'T' && obj->raw->typ[1] == 'D';
    switch (obj->OType()) {
        case otTable:
            return L"table";
        case otObjType:
            return dataType ? L"datatype" : L"tabletype";
        case otView:
            return accurate ? L"view" : nullptr;
        case otProc:
            return accurate ? L"procedure" : nullptr;
        case otFunc:
            return accurate ? L"function" : nullptr;
        case otSynonym:
            return accurate ? L"synonym" : nullptr;
        case otTblFunc:
        case otTrigger:
            return nullptr;
        default:
            return accurate ? nullptr : L"";
    }
}

} // namespace

std::wstring TAssistManager::HelperDDL(TAssistData& ad, const std::wstring& library, bool bAccurate) {
    PCacheObject obj = ad.pobj[3];
    const std::wstring database = ad.pobj[1] ? ad.pobj[1]->name() : L"";
    // A trigger on the database itself stands at both the schema and the object level.
    if (obj->OType() == otTrigger && OTypeOf(ad.pobj[2]) == otTrigger) {
        bool ok = false;
        std::wstring r = ExecQueryText(*dbm,
                                       L"SELECT definition FROM " + DelimName(database, dbSqlServer) +
                                           L".sys.sql_modules WHERE object_id = " + std::to_wstring(obj->raw->objId),
                                       &ok);
        return ok ? r : std::wstring();
    }
    if (library.empty()) return {};
    const wchar_t* word = HelperKindWord(obj, bAccurate);
    if (!word) return {};
    if (!ddlLoader) ddlLoader = CreateDdlLoader(library);
    if (!ddlLoader) {
        TraceTitled(L"GetToolDDL", L"Failed loading Quorvane.DDL.dll");
        return {};
    }
    std::wstring usr, psw;
    if (!GetUsrInfo(usr, psw)) {
        TraceTitled(L"GetToolDDL", L"Failed getting user info");
        return {};
    }
    const std::wstring server = ad.ctxSrv ? ad.ctxSrv->server() : dbm->dbConn.srvName;
    bool connected = false;
    if (!ddlLoader->Connect(server, usr, psw, connected) || !connected) {
        TraceTitled(L"GetToolDDL", L"Failed establish SMO connection: " + ddlLoader->LastError());
        return {};
    }
    std::wstring ddl;
    const std::wstring schema = ad.pobj[2] ? ad.pobj[2]->name() : L"";
    if (!ddlLoader->GetDDL(database, schema, word, obj->name(), ddl) || TrimStr(ddl).empty()) {
        TraceTitled(L"GetToolDDL", L"Failed getting DDL: " + ddlLoader->LastError());
        return {};
    }
    return ddl;
}

std::wstring TAssistManager::GetToolDDL(TAssistData& ad, bool bAccurate, uintptr_t hBreak) {
    std::wstring result;
    const std::wstring util = pref->ddlUtility;
    if (util == L"-" || !dbm) return result;
    const TDbType kind = dbm->dbType;
    uint32_t toolVsn = IsPgFamily(kind) ? dbm->GetServerVsn() : 0;
    std::wstring tool;
    if (IsPgFamily(kind)) {
        std::wstring p;
        if (FindPgDumpIn(PgDumpList(), toolVsn, p)) tool = p;
    } else {
        tool = LocateDdlTool(kind);
    }
    std::wstring value = util;
    if (value == L"*") {
        bAccurate = true;
        value.clear();
    }
    const std::wstring builtinName = DdlToolFileName(kind);
    PCacheObject obj = ad.pobj[3];
    const std::wstring schema = ad.pobj[2] ? ad.pobj[2]->name() : L"";
    const std::wstring object = obj ? obj->name() : L"";
    const std::wstring database = ad.pobj[1] ? ad.pobj[1]->name() : L"";
    if (!value.empty() && !builtinName.empty() && EqualText(FileNameOf(value), builtinName)) {
        tool = value;
        if (IsPgFamily(kind)) {
            // The configured pg_dump's version is the one it is; the list tells it when it is there.
            for (const auto& e : PgDumpList())
                if (EqualText(e.path, value)) toolVsn = e.version;
        }
    } else if (!value.empty()) {
        // A configured extraction program: eight values, the password only in its environment and
        // on its standard input.
        TraceTitled(L"Pref.ddlUtility", value);
        TraceTitled(L"Read.ddlUtility", tool);
        const wchar_t* word = CustomKindWord(OTypeOf(obj));
        if (!word) return result;
        std::wstring usr, psw;
        if (!GetUsrInfo(usr, psw)) return result;
        std::wstring srv = dbm->hasConn ? dbm->dbConn.srvName : L"";
        std::wstring port = dbm->hasConn && dbm->dbConn.srvPort ? std::to_wstring(dbm->dbConn.srvPort) : L"";
        if (kind == dbSqlServer && ad.ctxSrv) srv = ad.ctxSrv->server();
        TToolCommand cmd;
        cmd.program = std::filesystem::absolute(value).wstring();
        cmd.args = {srv, port, usr, L"", database, schema, object, word};
        cmd.env.push_back(std::wstring(kDdlPasswordVar) + L"=" + psw);
        cmd.hasInput = true;
        cmd.input = EncodeUtf8(psw) + "\n";
        cmd.curDir = GetAppDir();
        cmd.hBreak = hBreak;
        std::wstring out;
        if (RunDdlUtility(*this, cmd, ad.GetObjName(), out)) {
            result = out;
            TraceTitled(L"ExeOut (Pref.ddlUtility)", out);
        } else {
            TraceTitled(L"Execute (Pref.ddlUtility)", L"False");
        }
        return result;
    }
    if (!obj) return result;
    const TObjType ot = obj->OType();
    switch (kind) {
        case dbOracle: {
            if (dbm->GetServerVsn() < 0x90000) break;
            std::wstring word, sch = schema;
            switch (ot) {
                case otTable:
                    word = L"TABLE";
                    break;
                case otView:
                    word = L"VIEW";
                    break;
                case otMView:
                    word = L"MATERIALIZED_VIEW";
                    break;
                case otProc:
                    word = L"PROCEDURE";
                    break;
                case otFunc:
                    word = L"FUNCTION";
                    break;
                case otSynonym:
                    word = L"SYNONYM";
                    break;
                case otSynPublic:
                    word = L"SYNONYM";
                    sch = L"PUBLIC";
                    break;
                case otSequence:
                    word = L"SEQUENCE";
                    break;
                case otObjType:
                    word = L"TYPE";
                    break;
                case otPackage:
                    word = L"PACKAGE";
                    break;
                default:
                    break;
            }
            if (word.empty()) break;
            {
                TNoLog quiet(*dbm);
                bool ok = false;
                result = TrimStr(ExecQueryText(*dbm,
                                               L"SELECT DBMS_METADATA.GET_DDL(" + QuotedSqlStr(word, dbm->dbType) +
                                                   L", " + QuotedSqlStr(object, dbm->dbType) + L", " +
                                                   QuotedSqlStr(sch, dbm->dbType) + L") FROM DUAL",
                                               &ok));
                if (!ok) result.clear();
                if (!result.empty() && (ot == otTable || ot == otView || ot == otMView)) {
                    std::wstring trg = TrimStr(ExecQueryText(
                        *dbm,
                        L"SELECT RTRIM(DBMS_METADATA.get_ddl('TRIGGER', trigger_name, owner)) || ';' FROM all_triggers "
                        L"WHERE table_owner = " +
                            QuotedSqlStr(sch, dbm->dbType) + L" AND table_name = " + QuotedSqlStr(object, dbm->dbType),
                        &ok));
                    if (ok && !trg.empty()) {
                        ReplaceAllStr(trg, L"\r\n  CREATE", L"CREATE");
                        result += L";\r\n\r\n" + trg;
                    }
                }
            }
            if (!result.empty()) {
                // Each further CREATE OR REPLACE on a line of its own is a block: a "/" line before it.
                const std::wstring up = UpperStr(result);
                std::vector<size_t> at;
                for (size_t p = up.find(L"CREATE OR REPLACE"); p != std::wstring::npos;
                     p = up.find(L"CREATE OR REPLACE", p + 1))
                    if (p >= 16 && result[p - 1] == L'\n') at.push_back(p - 1);
                for (auto it = at.rbegin(); it != at.rend(); ++it) result.insert(*it, L"\n/");
                result += L"\n/";
            }
            break;
        }
        case dbMySql: {
            const wchar_t* word = nullptr;
            int col = 1;
            if (ot == otTable)
                word = L"TABLE";
            else if (util == L"*" && ot == otView)
                word = L"VIEW";
            else if (util == L"*" && ot == otProc) {
                word = L"PROCEDURE";
                col = 2;
            } else if (util == L"*" && ot == otFunc) {
                word = L"FUNCTION";
                col = 2;
            } else if (util == L"*" && ot == otTrigger) {
                word = L"TRIGGER";
                col = 2;
            }
            if (!word) break;
            TDbLock lock(*dbm);
            TNoLog quiet(*dbm);
            std::wstring sql =
                std::wstring(L"SHOW CREATE ") + word + L" " + DelimName(schema, kind) + L"." + DelimName(object, kind);
            if (dbm->Execute(sql, true, false)) {
                if (auto t = FetchResultTable(*dbm); t && t->RowsCnt() > 0 && t->ColsCnt() > col)
                    result = ToCrLf(RemoveCR(t->GetCell(col, 0)));
            }
            dbm->StmtClose(false);
            break;
        }
        case dbDB2: {
            if (!dbm->hasConn || tool.empty()) break;
            if (ot != otTable && ot != otView && ot != otMView) break;
            TToolCommand cmd;
            cmd.program = tool;
            cmd.args = {L"-e",
                        L"-d",
                        dbm->dbConn.dbName,
                        L"-i",
                        dbm->dbConn.userName,
                        L"-z",
                        L"\"" + schema + L"\"",
                        ot == otTable ? L"-t" : L"-v",
                        L"\"" + object + L"\""};
            // The password goes on standard input, where db2look asks for it without -w.
            cmd.hasInput = true;
            cmd.input = EncodeUtf8(dbm->dbConn.userPswd) + "\n";
            cmd.hBreak = hBreak;
            std::wstring out;
            if (!RunDdlUtility(*this, cmd, ad.GetObjName(), out)) break;
            size_t pos = 0;
            if (ot == otTable) {
                result = CutStatement(out, pos, {L"CREATE TABLE "});
                if (!result.empty())
                    for (std::wstring s;
                         !(s = CutStatement(out, pos, {L"ALTER TABLE ", L"CREATE INDEX ", L"SET NLS_STRING_UNITS "}))
                              .empty();)
                        result += L"\r\n\r\n" + s;
            } else if (ot == otView) {
                result = CutStatement(out, pos, {L"CREATE VIEW \"" + schema + L"\".\"" + object + L"\""});
            }
            break;
        }
        case dbSybASE: {
            if (!dbm->hasConn || tool.empty() || ot != otTable) break;
            TToolCommand cmd;
            cmd.program = tool;
            cmd.args = {L"-U", dbm->dbConn.userName,
                        L"-S", dbm->dbConn.srvName + L":" + std::to_wstring(dbm->dbConn.srvPort),
                        L"-D", database,
                        L"-T", L"U",
                        L"-N", object};
            // Without -P ddlgen reads the password from standard input.
            cmd.hasInput = true;
            cmd.input = EncodeUtf8(dbm->dbConn.userPswd) + "\n";
            cmd.hBreak = hBreak;
            std::wstring out;
            if (!RunDdlUtility(*this, cmd, ad.GetObjName(), out)) break;
            size_t a = FindText(out, L"create table");
            if (a == std::wstring::npos) break;
            size_t g = a;
            // "go" alone on its line ends the statement.
            while ((g = FindText(out, L"go", g + 1)) != std::wstring::npos) {
                bool lineStart = g == 0 || out[g - 1] == L'\n';
                bool lineEnd = g + 2 >= out.size() || out[g + 2] == L'\r' || out[g + 2] == L'\n';
                if (lineStart && lineEnd) break;
            }
            if (g == std::wstring::npos) break;
            result = ToCrLf(out.substr(a, g - a));
            break;
        }
        case dbSybASA:
            if (ot == otTable) {
                bool ok = false;
                result = ExecQueryText(*dbm,
                                       L"SELECT sa_get_table_definition(" + QuotedSqlStr(schema, dbm->dbType) + L", " +
                                           QuotedSqlStr(object, dbm->dbType) + L")",
                                       &ok);
                if (!ok) result.clear();
                size_t c = FindText(result, L"commit work");
                if (c != std::wstring::npos) result.erase(c);
            }
            break;
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum: {
            if (!dbm->hasConn || tool.empty()) break;
            if (ot != otTable && ot != otView && ot != otSequence) break;
            auto quoted = [](const std::wstring& n) { return DelimName(n, dbPostgre); };
            const TDbConnInfo& ci = dbm->dbConn;
            TToolCommand cmd;
            cmd.program = tool;
            if (toolVsn < 0x90005) cmd.args.push_back(L"-i");
            cmd.args.insert(cmd.args.end(), {L"-h", ci.srvName});
            if (ci.srvPort) cmd.args.insert(cmd.args.end(), {L"-p", std::to_wstring(ci.srvPort)});
            cmd.args.push_back(L"-s");
            if (kind == dbPostgre && toolVsn > 0x80003) cmd.args.push_back(L"-w");
            cmd.args.insert(cmd.args.end(), {L"-U", ci.userName, L"-t", quoted(schema) + L"." + quoted(object)});
            // As a connection string, so that no database name is read as one or as an option.
            cmd.args.push_back(L"dbname=" + PgQuoteValue(database));
            cmd.env.push_back(L"PGPASSWORD=" + ci.userPswd);
            cmd.hBreak = hBreak;
            std::wstring out;
            if (!RunDdlUtility(*this, cmd, ad.GetObjName(), out)) break;
            result = out;
            if (!TrimPgDump(result)) break;
            if (kind == dbPostgre && toolVsn > 0x80003)
                result = L"SET SCHEMA " + QuotedSqlStr(schema, dbm->dbType) + L";\r\n\r\n" + result;
            else
                result = L"SET search_path = " + DelimName(schema, kind) + L";\r\n\r\n" +
                         QualifyCreates(result, schema, kind);
            break;
        }
        case dbSqlite:
            if (EqualIdentText(schema, L"temp")) {
                bool ok = false;
                result = TrimStr(ExecQueryText(
                    *dbm, L"SELECT sql FROM sqlite_temp_master WHERE name = " + QuotedSqlStr(object, dbm->dbType),
                    &ok));
                if (!ok) result.clear();
            }
            break;
        case dbTeradata: {
            bool ok = false;
            result = ExecQueryText(*dbm,
                                   L"SHOW " + obj->GetObjTypeName(kind) + L" " + DelimName(schema, dbTeradata) + L"." +
                                       DelimName(object, dbTeradata),
                                   &ok);
            if (!ok) result.clear();
            break;
        }
        case dbSqlServer:
            result = HelperDDL(ad, tool, bAccurate);
            break;
        default:
            break;
    }
    return result;
}

std::wstring TAssistManager::GetObjectDDL(TAssistData& ad, std::wstring* pErr, bool bWithGrants, bool bAccurate,
                                          uintptr_t hBreak) {
    lastError.clear();
    if (pErr) pErr->clear();
    if (ad.isExObject()) {
        // Objects only the schema-compare rules know: their "CREATE" template is the code.
        std::wstring err;
        std::wstring text = LoadSchCmpTemplate(ad, L"CREATE", L"", &err);
        lastError = err;
        if (pErr && TrimStr(text).empty()) {
            PCacheObject o = ad.ObjRef();
            std::wstring e = L"Cannot find source code";
            if (o)
                e += L" for " + (o->OType() == otExObject ? o->GetObjTypeName(ad.dbType) + L" " : L"") +
                     DelimName(o->name(), ad.dbType) + L".";
            e += err.empty() ? L"\r\nThe schema compare rules of the connection have no \"CREATE\" template for it."
                             : L"\r\n" + err;
            *pErr = e;
        }
        return text;
    }
    std::wstring result = GetToolDDL(ad, bAccurate, hBreak);
    if (!lastError.empty()) lastError = L"DDL utility returned error: " + lastError;
    bool queryTried = false;
    std::wstring queryCaption;
    bool hasQuery = false;
    if (TrimStr(result).empty() && pref->ddlUtility != L"*") {
        result.clear();
        queryTried = true;
        std::wstring utilErr = lastError;
        lastError.clear();
        sFetchBuf.clear();
        cache->tmpCnt = 0;
        TAssistData q = ad;
        q.isDdl = true;
        q.qType = qtDDL;
        TObjType t = OTypeOf(q.pobj[3]);
        if (t == otTable || t == otView || t == otMView || t == otProc || t == otFunc || t == otTblFunc ||
            t == otBuiltFunc || t == otSynonym || t == otSynPublic || t == otSequence || t == otTrigger)
            q.pobj[4] = nullptr;
        std::wstring text;
        TQueryPref* qp = GetQuery(qtDDL, text);
        hasQuery = qp && !TrimStr(text).empty();
        if (qp) queryCaption = qp->Caption();
        if (hasQuery && dbm) {
            dbm->lastError.clear();
            TNoLog quiet(*dbm, pErr != nullptr);
            CacheSetData(q);
            result = TrimStr(sFetchBuf);
        }
        if (result.empty()) {
            if (hasQuery && dbm && !dbm->lastError.empty())
                lastError = L"DDL Query Error: " + dbm->lastError + (utilErr.empty() ? L"" : L"\r\n");
            lastError += utilErr;
        }
    }
    if (ad.dbType == dbDB2 &&
        EqualText(TrimStr(result), L"/* Code of this external procedure/function is not available */")) {
        result.clear();
        if (pErr) *pErr = L"Code of this external procedure/function is not available";
        return result;
    }
    if (pErr && result.empty()) {
        std::wstring e = L"Cannot find source code";
        if (ad.pobj[3]) {
            e += L" for " + (ad.pobj[2] ? DelimName(ad.pobj[2]->name(), ad.dbType) + L"." : L"") +
                 DelimName(ad.pobj[3]->name(), ad.dbType) + L".";
            if (!lastError.empty())
                e += L"\r\n" + lastError;
            else if (queryTried) {
                if (hasQuery)
                    e += L"\r\nCheck the \"" + queryCaption + L"\" query";
                else
                    e += L"\r\nThe \"DDL\" query is not defined for the \"" + pref->Caption() + L"\"";
                e += L" in Quorvane Options.\r\n";
            } else {
                e += L"\r\nCheck the \"DDL Extraction Utility\" value in Quorvane Options.";
            }
        } else {
            e += L". Object is not specified.";
        }
        *pErr = e;
    }
    if (bWithGrants && !result.empty() && (ad.dbType != dbSqlServer || queryTried) && copyGrants) {
        std::wstring sep;
        if (!pref->batchDelim.empty())
            sep = L"\r\n" + pref->batchDelim + L"\r\n";
        else if (!IsPgFamily(ad.dbType))
            sep = L";";
        std::wstring grants = copyGrants(ad);
        if (!TrimStr(grants).empty()) {
            if (!pref->batchDelim.empty() && !EndsText(TrimStr(result), pref->batchDelim)) result += sep;
            const wchar_t* p = grants.c_str();
            while (*p) {
                std::wstring line = TrimStr(ReadLineW(p));
                if (!line.empty()) result += L"\r\n" + line + sep;
            }
        }
    }
    return result;
}

} // namespace qv
