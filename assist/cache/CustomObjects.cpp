// The custom object definitions of the completion options: sections of names with their argument
// lists and comments, parsed into cache objects once per cache.
#include "assist/cache/CustomObjects.h"

#include "assist/cache/AssistCache.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

void TCustomObjects::Reset() { texts_.clear(); }

PCacheObject TCustomObjects::Get(const std::wstring& customText, const std::wstring& name) {
    if (c_.customId == 0) {
        c_.customId = 1;
        if (customText.size() >= 6) {
            int sectRaw = c_.AllocRaw(0, false);
            struct TSect {
                std::wstring header;
                int rows = -1;
                bool commented = false, analytic = false, builtin = false;
            };
            TSect cur;
            bool inSect = false;
            std::wstring prevName;
            int prevRow = -1;
            auto comment = [&](const std::wstring& text) -> const char16_t* {
                std::u16string u;
                for (wchar_t ch : text) u += char16_t(ch);
                texts_.push_back(u);
                return texts_.back().c_str();
            };
            auto closeSect = [&] {
                if (!inSect || cur.rows < 0 || c_.raw[size_t(cur.rows)].empty()) return;
                int ids = c_.FillObjects(cur.rows);
                if (cur.builtin || cur.analytic) {
                    for (auto& o : c_.obj[size_t(ids)]) {
                        o.subId = o.raw->subId;
                        o.raw->subId = 0;
                        o.typ = otBuiltFunc;
                        if (cur.analytic) {
                            o.raw->typ[0] = 'A';
                            o.raw->typ[1] = 0;
                        }
                    }
                }
                TCacheRaw s = TCacheRaw::Zero();
                s.SetName(cur.header);
                s.subId = uint16_t(ids);
                if (cur.commented) s.arg_flags = 2;
                c_.raw[size_t(sectRaw)].push_back(s);
            };
            // Parses "(args) rest" at p into the argument rows of entry row `rowIdx` of the section.
            auto parseArgs = [&](const wchar_t*& p, int rowIdx, int overload) {
                TCacheRaw* entry = &c_.raw[size_t(cur.rows)][size_t(rowIdx)];
                int argRaw;
                bool first = entry->subId < 2;
                if (first) {
                    argRaw = c_.AllocRaw(0, false);
                } else {
                    argRaw = c_.FindRawArrId(c_.obj[entry->subId].empty() ? nullptr : c_.obj[entry->subId][0].raw);
                    if (argRaw < 0) argRaw = c_.AllocRaw(0, false), first = true;
                }
                if (overload == 1)
                    for (auto& r : c_.raw[size_t(argRaw)]) r.arg_overload = 1;
                if (overload == 1) overload = 2;
                TCacheRaw ret = TCacheRaw::Zero();
                ret.arg_inout = 'R';
                ret.arg_overload = uint16_t(overload);
                size_t retIdx = c_.raw[size_t(argRaw)].size();
                c_.raw[size_t(argRaw)].push_back(ret);
                ++p; // the opening bracket
                int depth = 0;
                std::wstring arg;
                auto flush = [&] {
                    std::wstring a = arg;
                    arg.clear();
                    size_t b = 0;
                    while (b < a.size() && (a[b] == L' ' || a[b] == L'\t')) ++b;
                    a.erase(0, b);
                    if (TrimStr(a).empty()) return;
                    std::wstring up = AsciiUpperStr(a);
                    static const struct {
                        const wchar_t* sep;
                        char mode;
                    } seps[] = {{L" IN OUT ", 'U'}, {L" OUT ", 'O'}, {L" IN ", 'I'}, {L" ", 'I'}};
                    TCacheRaw r = TCacheRaw::Zero();
                    r.arg_inout = 'I';
                    bool found = false;
                    for (const auto& s : seps) {
                        size_t at = up.find(s.sep);
                        if (at == std::wstring::npos) continue;
                        r.SetArgName(TrimStr(a.substr(0, at)));
                        r.SetArgType(TrimStr(a.substr(at + std::wcslen(s.sep))));
                        r.arg_inout = s.mode;
                        found = true;
                        break;
                    }
                    if (!found) r.SetArgName(TrimStr(a));
                    r.arg_overload = uint16_t(overload);
                    r.arg_flags = 1;
                    c_.raw[size_t(argRaw)].push_back(r);
                };
                for (; *p; ++p) {
                    if (*p == L'(')
                        ++depth;
                    else if (*p == L')') {
                        if (depth == 0) {
                            ++p;
                            break;
                        }
                        --depth;
                    } else if (*p == L',' && depth == 0) {
                        flush();
                        continue;
                    }
                    arg += *p;
                }
                flush();
                std::wstring rest;
                while (*p && *p != L';') rest += *p++;
                c_.raw[size_t(argRaw)][retIdx].SetArgType(TrimStr(rest));
                entry = &c_.raw[size_t(cur.rows)][size_t(rowIdx)];
                if (first && !rest.empty()) entry->SetColType(TrimStr(rest.substr(1)));
                entry->arg_overload = uint16_t(overload);
                if (first) {
                    entry->subId = uint16_t(c_.FillObj(argRaw));
                } else {
                    auto& arr = c_.obj[entry->subId];
                    auto& rows = c_.raw[size_t(argRaw)];
                    arr.assign(rows.size(), TCacheObject{});
                    for (size_t i = 0; i < rows.size(); ++i) arr[i].raw = &rows[i];
                    c_.map[entry->subId].clear();
                }
                if (*p == L';') {
                    entry->comment = comment(std::wstring(p + 1));
                    entry->arg_flags = 2;
                    cur.commented = true;
                }
            };
            const wchar_t* p = customText.c_str();
            while (*p) {
                const wchar_t* ls = p;
                while (*p && *p != L'\r' && *p != L'\n') ++p;
                std::wstring line(ls, p);
                while (*p == L'\r' || *p == L'\n') ++p;
                if (!line.empty() && line[0] == L'[') {
                    closeSect();
                    cur = TSect();
                    cur.header = TrimStr(line);
                    cur.analytic = EqualAsciiText(cur.header, L"[analytic functions]");
                    cur.builtin = EqualAsciiText(cur.header, L"[built-in functions]");
                    cur.rows = c_.AllocRaw(0, false);
                    inSect = true;
                    prevName.clear();
                    prevRow = -1;
                    continue;
                }
                if (!inSect || TrimStr(line).empty() || line[0] == L';' ||
                    (line.size() > 1 && line[0] == L'-' && line[1] == L'-'))
                    continue;
                line.push_back(0);
                const wchar_t* q = line.c_str();
                std::wstring nm;
                while (*q && *q != L';' && (cur.analytic || *q != L'(')) nm += *q++;
                nm = TrimStr(nm);
                if (prevRow >= 0 && *q == L'(' && EqualIdentText(nm, prevName)) {
                    parseArgs(q, prevRow, c_.raw[size_t(cur.rows)][size_t(prevRow)].arg_overload + 1);
                    continue;
                }
                TCacheRaw r = TCacheRaw::Zero();
                if (cur.analytic)
                    r.SetName(nm);
                else
                    r.SetColName(nm);
                c_.raw[size_t(cur.rows)].push_back(r);
                int rowIdx = int(c_.raw[size_t(cur.rows)].size()) - 1;
                prevName = nm;
                prevRow = rowIdx;
                if (*q == L'(') {
                    parseArgs(q, rowIdx, 0);
                    continue;
                }
                if (*q && *q != L';') {
                    ++q;
                    std::wstring ty;
                    while (*q && *q != L';') ty += *q++;
                    c_.raw[size_t(cur.rows)][size_t(rowIdx)].SetColType(TrimStr(ty));
                }
                if (*q == L';') {
                    TCacheRaw& e = c_.raw[size_t(cur.rows)][size_t(rowIdx)];
                    e.comment = comment(std::wstring(q + 1));
                    e.arg_flags = 2;
                    cur.commented = true;
                }
            }
            closeSect();
            if (!c_.raw[size_t(sectRaw)].empty()) {
                c_.customId = c_.FillObj(sectRaw);
                for (auto& o : c_.obj[size_t(c_.customId)]) {
                    o.typ = otSchema;
                    o.subId = o.raw->subId;
                }
            }
            // The parse's c_.raw arrays are consumed here, never by a later catalogue fill.
            c_.rawCnt = int(c_.raw.size());
        }
    }
    if (c_.customId <= 1) return nullptr;
    for (auto& o : c_.obj[size_t(c_.customId)])
        if (CompareText16(o.raw->name, name.c_str()) == 0) return &o;
    return nullptr;
}

} // namespace qv
