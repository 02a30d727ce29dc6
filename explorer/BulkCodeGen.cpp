#include "explorer/BulkCodeGen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/sql/SqlLineTokens.h"
#include "db/sql/dbUtils.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/Errors.h"

namespace qv {

namespace {

// Every occurrence of what (any case) replaced.
std::wstring ReplaceText(const std::wstring& s, const std::wstring& what, const std::wstring& with) {
    std::wstring out;
    const std::wstring us = AsciiUpperStr(s), uw = AsciiUpperStr(what);
    size_t i = 0;
    for (size_t at; (at = us.find(uw, i)) != std::wstring::npos; i = at + what.size())
        out += s.substr(i, at - i) + with;
    return out + s.substr(i);
}

std::wstring Doubled(const std::wstring& s, wchar_t q) {
    std::wstring out;
    for (wchar_t c : s) {
        out += c;
        if (c == q) out += c;
    }
    return out;
}

// The catalogue macros put in after the expansion. Each occurrence first becomes a mark of
// private-use characters, which no macro or name can spell, and the mark then becomes the
// value quoted for the context it stands in.
enum TNameMacro { nmObject, nmDatabase, nmSchema, nmName, nmProto, nmId, nmType, nmDdl, nmCount };
const wchar_t* const kNameMacros[nmCount] = {L"",
                                             L"$REFACTORING_DATABASE$",
                                             L"$REFACTORING_SCHEMA$",
                                             L"$REFACTORING_OBJECT$",
                                             L"$REFACTORING_PROTO$",
                                             L"$REFACTORING_OBJECT_ID$",
                                             L"$REFACTORING_OBJECT_TYPE$",
                                             L"$REFACTORING_OBJECT_DDL$"};
constexpr wchar_t kMark = 0xE000;

std::wstring MarkNameMacros(const std::wstring& body) {
    std::wstring s = body;
    // $OBJECT(...)$ in any form: the current object instead of a pick.
    for (size_t at; (at = AsciiUpperStr(s).find(L"$OBJECT(")) != std::wstring::npos;) {
        const size_t close = s.find(L")$", at);
        if (close == std::wstring::npos) break;
        s = s.substr(0, at) + std::wstring{kMark, wchar_t(kMark + 1 + nmObject)} + s.substr(close + 2);
    }
    for (int m = nmDatabase; m < nmCount; ++m)
        s = ReplaceText(s, kNameMacros[m], std::wstring{kMark, wchar_t(kMark + 1 + m)});
    return s;
}

// The quote context at position i of an expanded text: 0 bare, else the quote character that
// closes the string or quoted name around it.
wchar_t QuoteContext(const std::wstring& s, size_t i) {
    wchar_t open = 0, close = 0;
    for (size_t k = 0; k < i; ++k) {
        const wchar_t c = s[k];
        if (open) {
            if (c == close) {
                if (k + 1 < i && s[k + 1] == close)
                    ++k; // a doubled quote stays inside
                else
                    open = 0;
            }
            continue;
        }
        if (c == L'-' && k + 1 < i && s[k + 1] == L'-') { // a line comment: skip to its end
            while (k < i && s[k] != L'\n') ++k;
            continue;
        }
        if (c == L'\'' || c == L'"' || c == L'`' || c == L'[') {
            open = c;
            close = c == L'[' ? L']' : c;
        }
    }
    return open ? close : 0;
}

// Without an object (the before- and after-templates) the marks go and nothing takes their place.
std::wstring PutNameMacros(const std::wstring& text, const TBulkObject* o, TDbType db, const std::wstring& ddl) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != kMark || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const int m = int(text[i + 1]) - int(kMark) - 1;
        if (!o) {
            ++i;
            continue;
        }
        const wchar_t q = QuoteContext(out, out.size());
        auto name = [&](const std::wstring& v) { return q ? Doubled(v, q) : DelimName(v, db); };
        std::wstring v;
        switch (m) {
            case nmObject: {
                // The qualified name, each part quoted (inside a string: as written, quotes doubled).
                std::wstring qn;
                for (const std::wstring* part : {&o->database, &o->schema, &o->name}) {
                    if (part->empty() || (part == &o->database && !UsesThreePartNames(db))) continue;
                    qn += (qn.empty() ? L"" : L".") + (q ? *part : DelimName(*part, db));
                }
                v = q ? Doubled(qn, q) : qn;
                break;
            }
            case nmDatabase:
                v = o->database.empty() ? L"" : name(o->database);
                break;
            case nmSchema:
                v = o->schema.empty() ? L"" : name(o->schema);
                break;
            case nmName:
                v = name(o->name);
                break;
            case nmProto:
                v = q ? Doubled(o->proto, q) : o->proto;
                break;
            case nmId:
                v = std::to_wstring(o->id);
                break;
            case nmType:
                v = o->typeName;
                break;
            case nmDdl:
                v = q ? Doubled(ddl, q) : QuotedSqlStr(ddl, db);
                break;
            default:
                v = text.substr(i, 2);
                break;
        }
        out += v;
        ++i;
    }
    return out;
}

bool HasMacro(const std::wstring& body, int m) {
    return AsciiUpperStr(body).find(kNameMacros[m]) != std::wstring::npos;
}

// A script or object file written whole: to a temporary name first, then moved into place.
class TScriptFile {
public:
    bool Open(const std::wstring& path) {
        path_ = path;
        tmp_ = path + L".part";
        f_.open(std::filesystem::path(tmp_), std::ios::binary | std::ios::trunc);
        if (!f_) return false;
        f_ << "\xEF\xBB\xBF";
        return true;
    }
    void Line(const std::wstring& s) { f_ << EncodeUtf8(s) << "\r\n"; }
    bool Close() {
        if (!f_.is_open()) return false;
        f_.close();
        std::error_code ec;
        if (f_.fail()) {
            std::filesystem::remove(std::filesystem::path(tmp_), ec);
            return false;
        }
        std::filesystem::rename(std::filesystem::path(tmp_), std::filesystem::path(path_), ec);
        if (ec) std::filesystem::remove(std::filesystem::path(tmp_), ec);
        return !ec;
    }
    ~TScriptFile() {
        if (f_.is_open()) {
            f_.close();
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path(tmp_), ec);
        }
    }
    bool IsOpen() const { return f_.is_open(); }

private:
    std::wstring path_, tmp_;
    std::ofstream f_;
};

// A template's text as a script piece: the delimiter after it unless it ends with it already.
void WriteScriptPiece(TScriptFile& f, const std::wstring& text, const std::wstring& delim) {
    f.Line(text);
    const std::wstring t = TrimStr(text);
    if (t.size() < delim.size() || !EqualAsciiText(t.substr(t.size() - delim.size()), delim)) f.Line(delim);
    f.Line(L"");
}

} // namespace

bool TBulkGenerator::SingleDatabase() const {
    for (const TBulkVariable& v : vars)
        if (!v.validQuery.empty() || IsBulkQueryText(v.values) || IsBulkQueryText(v.defValue)) return true;
    return false;
}

TBulkGenerator BulkGeneratorOf(const TBulksPref& p) {
    TBulkGenerator g;
    g.name = p.Caption();
    g.dbType = p.dbType;
    g.stopOnError = p.stopOnError;
    g.saveLog = p.saveLog;
    g.logFile = p.logFile;
    g.objFilter = p.objFilter;
    g.objTypes = p.GetObjectTypes();
    g.changeFilter = p.changeFilter;
    for (int i = 0; p.variables && i < p.variables->Count(); ++i)
        if (auto* v = dynamic_cast<const TBulkVarPref*>(p.variables->Kid(i)))
            g.vars.push_back({v->Caption(), v->displayName, v->editType, v->values, v->defValue, v->validQuery});
    for (int i = 0; i < p.Count(); ++i)
        if (auto* t = dynamic_cast<const TBulkPref*>(p.Kid(i))) {
            TBulkTemplate bt{t->Caption(), t->body, t->execMode, t->usageMode, t->enabled, true};
            bt.used = t->enabled && t->usageMode != 2;
            g.templates.push_back(std::move(bt));
        }
    return g;
}

std::vector<TBulkChoice> BulkGeneratorsFor(const TPrefGroup* bulks, TDbType dbType) {
    std::vector<TBulkChoice> out;
    for (int i = 0; bulks && i < bulks->Count(); ++i) {
        auto* p = dynamic_cast<const TBulksPref*>(bulks->Kid(i));
        if (p && p->enabled && p->dbType == dbType) out.push_back({i, BulkGeneratorOf(*p)});
    }
    return out;
}

bool IsBulkQueryText(const std::wstring& text) {
    const std::wstring w = FirstSqlWord(text);
    return EqualAsciiText(w, L"SELECT") || EqualAsciiText(w, L"WITH");
}

std::wstring BulkValidationQuery(const std::wstring& validQuery, const std::wstring& value) {
    return ReplaceText(validQuery, L"$VALUE$", Doubled(value, L'\''));
}

std::wstring BulkValidate(TDBManager& dbm, const TBulkVariable& v, const std::wstring& value) {
    if (v.validQuery.empty()) return {};
    bool ok = true;
    dbm.lastError.clear();
    const std::wstring answer = TrimStr(ExecQueryText(dbm, BulkValidationQuery(v.validQuery, value), &ok));
    if (!answer.empty()) return answer;
    if (!ok || !dbm.lastError.empty())
        return L"Validation query error: \r\n" + (dbm.lastError.empty() ? std::wstring(L"failed") : dbm.lastError);
    return {};
}

std::wstring BulkResolve(TDBManager& dbm, const TBulkVariable& v, const std::wstring& text, std::wstring* err) {
    if (!IsBulkQueryText(text)) return TrimStr(text);
    bool ok = true;
    dbm.lastError.clear();
    const std::wstring r = TrimStr(ExecQueryText(dbm, text, &ok));
    if (r.empty() && (!ok || !dbm.lastError.empty()) && err)
        *err = L"Error executing query for " + v.name + L" variable:\r\n" + dbm.lastError;
    return r;
}

std::wstring BulkTemplateText(TBulkSite& site, const TBulkGenerator& g, const TBulkTemplate& t, const TBulkObject* obj,
                              const std::vector<std::wstring>& varValues, bool& ok) {
    std::vector<std::wstring> names;
    for (const TBulkVariable& v : g.vars) names.push_back(v.name);
    std::wstring expanded;
    ok = site.Expand(
        MarkNameMacros(t.body), names, [&](size_t i) { return i < varValues.size() ? varValues[i] : std::wstring(); },
        expanded);
    const std::wstring ddl = obj && HasMacro(t.body, nmDdl) ? site.ObjectDdl(*obj) : std::wstring();
    const std::wstring text = PutNameMacros(expanded, obj, g.dbType, ddl);
    if (TrimStr(text).empty()) ok = false;
    return text;
}

std::wstring BulkObjectFileName(const TBulkObject& o) {
    std::wstring n = (o.schema.empty() ? L"" : o.schema + L".") + o.name;
    for (wchar_t& c : n)
        if (c < L' ' || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) c = L'_';
    while (!n.empty() && (n.back() == L'.' || n.back() == L' ')) n.back() = L'_';
    return (n.empty() ? std::wstring(L"object") : n) + L".sql";
}

TBulkRunResult RunBulkGenerator(TBulkSite& site, const TBulkGenerator& g, const std::vector<TBulkObject>& objects,
                                const std::vector<std::wstring>& varValues, const TBulkRunOptions& opt) {
    TBulkRunResult r;
    std::wstring delim = opt.delim;
    TScriptFile script;
    if (opt.asScript) {
        if (delim.empty()) delim = L";";
        if (opt.scriptFile.empty() || !script.Open(opt.scriptFile)) {
            r.failed = true;
            r.error = L"Cannot create the script file " + opt.scriptFile;
            site.Log(r.error, TBulkLog::Red);
            return r;
        }
        r.files.push_back(opt.scriptFile);
    }
    std::vector<const TBulkTemplate*> before, after, each;
    for (const TBulkTemplate& t : g.templates) {
        if (!t.enabled || !(t.used || t.usageMode == 0)) continue;
        (t.execMode == 1 ? before : t.execMode == 2 ? after : each).push_back(&t);
    }
    const bool dbPart = !IsTwoPartNaming(g.dbType);
    const std::wstring startDb = dbPart ? site.CurrentDb() : std::wstring();
    std::wstring currentDb = startDb;
    bool switched = false, blockOpen = false;
    const int total = int(objects.size() * each.size());
    int done = 0;

    // One template on one object (or none); true: stop the list or loop.
    std::unique_ptr<TScriptFile> objFile;
    auto runTemplate = [&](const TBulkTemplate& t, const TBulkObject* o) -> bool {
        bool ok = false;
        const std::wstring text = BulkTemplateText(site, g, t, o, varValues, ok);
        if (!ok) {
            site.Log(L"Failed to execute code from template: " + t.caption, TBulkLog::Red);
            ++r.errors;
            return opt.abortOnError;
        }
        if (opt.asScript) {
            WriteScriptPiece(objFile && o ? *objFile : script, text, delim);
            site.Log(L"Execute code from template: " + t.caption, TBulkLog::Green);
            return false;
        }
        TExecMsgArr msgs;
        ExecuteScript(text, site.Db(), delim, msgs);
        bool failed = false;
        for (const TExecMessage& m : msgs) {
            const TBulkLog c = m.errType == 1   ? TBulkLog::Purple
                               : m.errType == 2 ? TBulkLog::Black
                               : m.errType == 3 ? TBulkLog::Blue
                                                : TBulkLog::Red;
            site.Log(m.errMsg, c);
            if (c == TBulkLog::Red) failed = true;
        }
        if (failed) {
            ++r.errors;
            return opt.abortOnError;
        }
        ++r.executed;
        site.Log(L"Execute code from template: " + t.caption, TBulkLog::Green);
        return false;
    };
    auto runList = [&](const std::vector<const TBulkTemplate*>& list) {
        for (const TBulkTemplate* t : list)
            if (runTemplate(*t, nullptr)) break;
    };

    site.Log(L"Start Code Generator \"" + g.name + L"\"", TBulkLog::Black);
    try {
        for (const TBulkObject& o : objects) {
            if (dbPart && !o.database.empty() && !EqualText(o.database, currentDb)) {
                if (blockOpen) {
                    runList(after);
                    blockOpen = false;
                }
                if (site.ChangeDb(o.database)) {
                    switched = true;
                    currentDb = o.database;
                }
            }
            if (!blockOpen) {
                runList(before);
                blockOpen = true;
            }
            site.Log(L"Process object " + o.qualName, TBulkLog::Blue);
            ++r.objects;
            objFile.reset();
            if (opt.asScript && opt.filePerObject && !each.empty()) {
                const std::filesystem::path dir = std::filesystem::path(opt.scriptFile).parent_path();
                const std::wstring path = (dir / BulkObjectFileName(o)).wstring();
                objFile = std::make_unique<TScriptFile>();
                if (!objFile->Open(path)) {
                    r.failed = true;
                    r.error = L"Cannot create the file " + path;
                    site.Log(r.error, TBulkLog::Red);
                    objFile.reset();
                    break;
                }
                r.files.push_back(path);
            }
            bool end = false;
            for (const TBulkTemplate* t : each) {
                if (site.Step(done, total)) {
                    site.Log(L"Process stopped by user", TBulkLog::Red);
                    r.stopped = end = true;
                    break;
                }
                if (runTemplate(*t, &o)) {
                    end = true;
                    break;
                }
                site.Advanced(++done, total);
            }
            if (objFile && !objFile->Close()) {
                r.failed = true;
                r.error = L"Cannot write the file " + r.files.back();
                site.Log(r.error, TBulkLog::Red);
                end = true;
            }
            objFile.reset();
            if (end) break;
        }
        if (blockOpen) runList(after);
        site.Log(L"End Code Generator", TBulkLog::Black);
    } catch (const std::exception& e) {
        site.Log(L"Exception: " + ExceptionText(e), TBulkLog::Red);
        r.failed = true;
        r.error = ExceptionText(e);
    }
    if (switched && !EqualText(currentDb, startDb)) site.ChangeDb(startDb);
    if (opt.asScript && !script.Close()) {
        r.failed = true;
        r.error = L"Cannot write the script file " + opt.scriptFile;
        site.Log(r.error, TBulkLog::Red);
    }
    return r;
}

} // namespace qv
