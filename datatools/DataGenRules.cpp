#include "datatools/DataGenRules.h"

#include "datatools/DgSource.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {

namespace {

std::wstring Quoted(const std::vector<std::wstring>& names) {
    std::wstring s;
    for (auto& n : names) s += (s.empty() ? L"\"" : L", \"") + n + L"\"";
    return s;
}

} // namespace

std::wstring DataGenCaption(const std::wstring& projectFile, const std::wstring& connName) {
    const std::wstring name = projectFile.empty() ? L"New Project" : GetFileName(projectFile, true);
    return L"Test Data Generator - " + name + L" (" + connName + L")";
}

TLoadReport ProjectLoadReport(const std::vector<std::wstring>& missing, const std::vector<std::wstring>& modified) {
    TLoadReport r;
    std::wstring mis, mod;
    if (!missing.empty())
        mis = Quoted(missing) + (missing.size() == 1 ? L" table" : L" tables") + L" could not be found.";
    if (!modified.empty())
        mod = Quoted(modified) + (modified.size() == 1 ? L" table has" : L" tables have") + L" been modified.";
    if (!mis.empty()) {
        r.text = mis + (mod.empty() ? L"" : L"\r\n\r\n" + mod);
        r.caption = L"Project Error";
        r.error = true;
    } else if (!mod.empty()) {
        r.text = mod;
        r.caption = L"Project Warning";
    }
    return r;
}

std::wstring SchemaTableOf(const std::wstring& path) {
    std::wstring rest = path;
    const std::wstring table = CutLastName(rest);
    const std::wstring schema = rest.empty() ? std::wstring() : CutLastName(rest);
    return schema.empty() ? table : schema + L"." + table;
}

int TableInsertIndex(const TdgProject& p, const std::wstring& path) {
    const std::wstring key = SchemaTableOf(path);
    for (int i = 0; i <= p.Last(); ++i)
        if (p.Items(i)->HasReferenceTo(key) || p.Items(i)->HasReferenceTo(path)) return i;
    return p.Last() + 1;
}

std::wstring SelectedCountText(int n) { return CountNoun(n, L"object") + L" selected"; }

std::wstring DataGenJobText(const std::wstring& projectFile, const std::wstring& connName) {
    return L"dg=" + projectFile + L"\r\nconn=" + connName;
}

std::wstring ScheduleTaskName(const std::wstring& projectFile) { return GetFileName(projectFile, true); }

int RowCountOf(const std::wstring& text, int old) {
    const std::wstring t = TrimStr(text);
    if (t.empty() || t.size() > 9) return old;
    for (wchar_t c : t)
        if (c < L'0' || c > L'9') return old;
    return std::stoi(t);
}

std::wstring RequestObjectName(const std::wstring& db, const std::wstring& schema, const std::wstring& object) {
    std::wstring s;
    for (const std::wstring* part : {&db, &schema, &object}) {
        if (part->empty() || (part == &db && EqualAsciiText(*part, L"noDB")) ||
            (part == &schema && EqualAsciiText(*part, L"noSchema")))
            continue;
        s += (s.empty() ? L"" : L".") + *part;
    }
    return s;
}

bool NodeShowsInvalid(const TdgProject& p, const std::wstring& nodeKey, bool container) {
    for (auto& t : p.Tables) {
        if (!t->invalid) continue;
        if (EqualIdentText(t->objPath, nodeKey)) return true;
        if (container && t->objPath.size() > nodeKey.size() && StartsText(nodeKey, t->objPath, int(nodeKey.size())) &&
            t->objPath[nodeKey.size()] == L'.')
            return true;
    }
    return false;
}

std::wstring DefaultDictionary(int step) {
    std::vector<std::wstring> words;
    try {
        TSampleTables::Instance().GetLibData(L"words.word", words);
    } catch (const std::exception&) {
        return {};
    }
    std::wstring d;
    for (size_t i = 0; i < words.size(); i += size_t(step < 1 ? 1 : step)) d += (d.empty() ? L"" : L" ") + words[i];
    return d;
}

} // namespace qv
