// The command-line schema compare (verb "sc"): both sides resolved from saved connections and
// dotted paths, compared under the option letters and the ignore list, and the script written,
// opened in the editor, run on the target or printed. Every failure ends the run with 1 and its
// message on the error stream and in the log file; so do failed rule queries, unresolved
// template attributes and a statement of "exec" that fails, after the rest was done.
#include "compare/schema/SchemaCompare.h"

#include "assist/cache/AssistUnit.h"
#include "db/sql/dbUtils.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/Errors.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ToolPrefs.h"

#include <stdexcept>

namespace qv {

namespace {

// A failure of the run: its message is the whole line shown.
class ESchCmpCmdLine : public std::runtime_error {
public:
    explicit ESchCmpCmdLine(const std::wstring& text) : std::runtime_error(EncodeUtf8(text)) {}
};

[[noreturn]] void Fail(const std::wstring& text) { throw ESchCmpCmdLine(text); }

// The parts of a dotted path, their quotes taken off.
std::vector<std::wstring> PathParts(const std::wstring& path, TDbType db) {
    std::vector<std::wstring> parts;
    if (TrimStr(path).empty()) return parts;
    TStringArr raw;
    ParseQualName(path, raw);
    for (const std::wstring& p : raw) {
        std::wstring t = TrimStr(p);
        TToken tok;
        tok.Init(t.c_str(), db);
        if (tok.Next() == ttDelimIdent && tok.pEnd() == t.c_str() + t.size())
            t = tok.Text();
        else if (t.size() >= 2 && (t.front() == L'"' || t.front() == L'[' || t.front() == L'`'))
            t = t.substr(1, t.size() - 2);
        parts.push_back(t);
    }
    return parts;
}

PCacheObject FindIn(TAssistManager& am, TAssistData& ad, TQueryType level, const std::wstring& name) {
    ad.qType = level;
    const int arr = am.CacheGetData(ad);
    if (arr < 2) return nullptr;
    for (auto& o : am.cache->obj[static_cast<std::size_t>(arr)])
        if (EqualText(o.name(), name)) return &o;
    return nullptr;
}

} // namespace

int TSchemaCompare::ExecFromCmdLine(const std::wstring& srcConn, const std::wstring& srcObj,
                                    const std::wstring& srcRule, const std::wstring& dstConn,
                                    const std::wstring& dstObj, const std::wstring& dstRule, const std::wstring& flags,
                                    const std::wstring& ignTypes, const std::wstring& action,
                                    const std::wstring& outputFile, const std::wstring& logFile,
                                    const TSchCmpCmdEnv& env) {
    std::FILE* log = nullptr;
    auto logLine = [&](const std::wstring& line) {
        if (!log) return;
        const std::string b = EncodeUtf8(line) + "\r\n";
        std::fwrite(b.data(), 1, b.size(), log);
        std::fflush(log);
    };
    auto out = [&](const std::wstring& line) {
        if (env.out) env.out(line);
        logLine(line);
    };
    auto err = [&](const std::wstring& line) {
        if (env.err) env.err(line);
        logLine(line);
    };
    int result = 0;
    try {
        if (!logFile.empty()) {
            log = OpenFileW(logFile, "wb");
            if (!log) Fail(L"Cannot create the log file \"" + logFile + L"\".");
        }
        const std::wstring conns[2] = {srcConn, dstConn}, paths[2] = {srcObj, dstObj}, rules[2] = {srcRule, dstRule};
        static const wchar_t* const kSide[2] = {L"Source", L"Destination"};
        for (int side = 0; side < 2; ++side) {
            const std::wstring word = kSide[side];
            TSchCmpSide& s = objInfo[side];
            bool found = false;
            TAssistManager* am = env.findConnection ? env.findConnection(conns[side], found) : nullptr;
            if (!found) Fail(word + L" connection \"" + conns[side] + L"\" not found.");
            if (!am || !am->InitAssistData(s.ad)) Fail(word + L" connection failed.");
            s.am = am;
            const TDbType kind = am->dbm ? am->dbm->dbType : s.ad.dbType;
            const std::vector<std::wstring> parts = PathParts(paths[side], kind);
            int level = 1;
            // A kind without a database level names its single database only when asked to:
            // "sales" is the schema (MySQL's database) of that one database.
            if (!parts.empty() && IsTwoPartNaming(kind)) {
                TAssistData probe = s.ad;
                if (!FindIn(*am, probe, qtDatabases, parts[0])) {
                    TAssistData dbs = s.ad;
                    dbs.qType = qtDatabases;
                    const int arr = am->CacheGetData(dbs);
                    if (arr >= 2 && !am->cache->obj[static_cast<std::size_t>(arr)].empty())
                        s.ad.pobj[1] = &am->cache->obj[static_cast<std::size_t>(arr)].front();
                    level = 2;
                }
            }
            s.ad.qType = qtNone;
            for (const std::wstring& part : parts) {
                if (level > 3) Fail(word + L" object \"" + paths[side] + L"\" not found.");
                const TQueryType q = level == 1 ? qtDatabases : level == 2 ? qtSchemas : qtObjects;
                PCacheObject o = FindIn(*am, s.ad, q, part);
                if (!o) Fail(word + L" object \"" + paths[side] + L"\" not found.");
                s.ad.pobj[level] = o;
                s.ad.qType = q;
                ++level;
            }
            s.srvVer = am->dbm ? am->dbm->ServerVsn : 0;
            s.pref = nullptr;
            for (TSchemaComparePref* r : env.ruleSets) {
                if (rules[side].empty() ? r->dbType == kind : r->Caption() == rules[side]) {
                    s.pref = r;
                    break;
                }
            }
            if (!s.pref) {
                if (!rules[side].empty()) Fail(word + L" schema compare rules \"" + rules[side] + L"\" not found.");
                Fail(L"There is no default compare rules for " + DbTypeName(kind) + L".");
            }
        }
        if (objInfo[0].ad.qType != objInfo[1].ad.qType) Fail(L"Incompatible source and destination roots.");
        hasTarget = true;
        ignoreFlags = ParseFlagLetters(flags);
        ParseIgnoreTypes(ignTypes);
        progressProc = [&](const std::wstring& msg, int) {
            out(msg);
            return false;
        };
        InitCompare();
        Compare();
        const std::wstring script = GenerateSyncSQL();
        if (!outputFile.empty()) {
            const bool saved = env.saveFile ? env.saveFile(outputFile, script) : false;
            if (!saved) Fail(L"Cannot write the script to \"" + outputFile + L"\".");
        }
        if (EqualText(action, L"open")) {
            std::wstring file = outputFile;
            if (file.empty()) {
                file = env.tempDir + L"qv" + std::to_wstring(reinterpret_cast<uintptr_t>(this) & 0xFFFFF) + L".sql";
                if (!env.saveFile || !env.saveFile(file, script))
                    Fail(L"Cannot write the script to \"" + file + L"\".");
            }
            // The editor gets the target's connection as the connection text without its
            // password; it finds the saved connection it names.
            std::wstring conn = objInfo[1].am->GetConnInfo(true, L"");
            std::wstring params;
            if (!conn.empty() && conn.find(L'"') == std::wstring::npos) params = L"-c:\"" + conn + L"\" ";
            params += L"\"" + file + L"\"";
            if (!env.startProgram || !env.startProgram(env.editorProgram, params))
                Fail(L"Cannot start \"" + env.editorProgram + L"\".");
        } else if (EqualText(action, L"exec")) {
            TDBManager* dbm = objInfo[1].am->dbm.get();
            if (!dbm) Fail(L"Destination connection failed.");
            TExecMsgArr msgs;
            const std::wstring delim = objInfo[1].am->pref ? objInfo[1].am->pref->batchDelim : std::wstring();
            const bool ok = ExecuteScript(script, *dbm, delim, msgs);
            bool failed = !ok;
            for (const TExecMessage& m : msgs) {
                if (m.errType == 0) {
                    failed = true;
                    err(L"Error: " + m.errMsg);
                } else {
                    out(m.errMsg);
                }
            }
            if (failed)
                result = 1;
            else
                out(L"Execution completed without errors.");
        } else {
            out(L"Schema synchronization script:");
            out(L"");
            out(script);
        }
        if (!loadErrors.empty()) {
            err(L"Failed queries: " + loadErrors);
            result = 1;
        }
        if (!genErrors.empty()) {
            err(L"Unresolved attributes: " + genErrors);
            result = 1;
        }
    } catch (const ESchCmpCmdLine& e) {
        err(ExceptionText(e));
        result = 1;
    } catch (const EAbort&) {
        err(L"Exception: the run was stopped.");
        result = 1;
    } catch (const std::exception& e) {
        err(L"Exception: " + ExceptionText(e));
        result = 1;
    }
    if (log) std::fclose(log);
    progressProc = nullptr;
    return result;
}

} // namespace qv
