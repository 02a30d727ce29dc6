#include "scs/ScsEngineTfs.h"

#include "foundation/Errors.h"
#include "foundation/FsPath.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsUi.h"
#include "scs/ScsUtils.h"

#include <cmath>
#include <cwchar>
#include <filesystem>

namespace qv {

namespace {

const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                  L"July",    L"August",   L"September", L"October", L"November", L"December"};
const wchar_t* const kDays[] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

// The pieces of a Windows date picture: a letter run ("dd", "MMMM", "tt") or a literal text.
struct TPiece {
    std::wstring code, literal;
};
std::vector<TPiece> PictureOf(const std::wstring& pic) {
    std::vector<TPiece> r;
    for (size_t i = 0; i < pic.size();) {
        const wchar_t c = pic[i];
        if (c == L'\'') {
            size_t j = pic.find(L'\'', i + 1);
            if (j == std::wstring::npos) j = pic.size();
            r.push_back({L"", pic.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else if (std::wcschr(L"dMyhHmst", c)) {
            size_t j = i;
            while (j < pic.size() && pic[j] == c) ++j;
            r.push_back({pic.substr(i, j - i), L""});
            i = j;
        } else {
            r.push_back({L"", std::wstring(1, c)});
            ++i;
        }
    }
    return r;
}

bool ReadNumber(const std::wstring& s, size_t& i, int maxDigits, int& v) {
    size_t n = 0;
    v = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && int(n) < maxDigits) {
        v = v * 10 + (s[i++] - L'0');
        ++n;
    }
    return n > 0;
}

bool ReadName(const std::wstring& s, size_t& i, const wchar_t* const* names, int count, bool abbrev, int& v) {
    for (int k = 0; k < count; ++k) {
        std::wstring n = names[k];
        if (abbrev) n = n.substr(0, 3);
        if (s.size() - i >= n.size() && EqualText(s.substr(i, n.size()), n)) {
            i += n.size();
            v = k;
            return true;
        }
    }
    return false;
}

// The text read by a picture; false when it does not fit.
bool ParseBy(const std::wstring& text, const std::wstring& pic, TDateTime& out) {
    int y = -1, mo = -1, d = -1, h = 0, mi = 0, se = 0;
    int pm = -1;
    size_t i = 0;
    auto blanks = [&] {
        while (i < text.size() && text[i] == L' ') ++i;
    };
    for (const TPiece& p : PictureOf(pic)) {
        if (!p.literal.empty() || p.code.empty()) {
            for (wchar_t c : p.literal) {
                if (c == L' ') {
                    blanks();
                    continue;
                }
                blanks();
                if (i >= text.size() || text[i] != c) return false;
                ++i;
            }
            continue;
        }
        blanks();
        const wchar_t c = p.code[0];
        const size_t n = p.code.size();
        int v = 0;
        switch (c) {
            case L'd':
                if (n >= 3) {
                    if (!ReadName(text, i, kDays, 7, n == 3, v)) return false;
                } else if (!ReadNumber(text, i, 2, d)) {
                    return false;
                }
                break;
            case L'M':
                if (n >= 3) {
                    if (!ReadName(text, i, kMonths, 12, n == 3, v)) return false;
                    mo = v + 1;
                } else if (!ReadNumber(text, i, 2, mo)) {
                    return false;
                }
                break;
            case L'y':
                if (!ReadNumber(text, i, n <= 2 ? 2 : 4, y)) return false;
                if (n <= 2) y += y < 50 ? 2000 : 1900;
                break;
            case L'h':
            case L'H':
                if (!ReadNumber(text, i, 2, h)) return false;
                break;
            case L'm':
                if (!ReadNumber(text, i, 2, mi)) return false;
                break;
            case L's':
                if (!ReadNumber(text, i, 2, se)) return false;
                break;
            case L't':
                if (text.size() - i >= 2 && EqualText(text.substr(i, 2), L"PM")) {
                    pm = 1;
                    i += 2;
                } else if (text.size() - i >= 2 && EqualText(text.substr(i, 2), L"AM")) {
                    pm = 0;
                    i += 2;
                } else if (i < text.size() && (text[i] == L'P' || text[i] == L'A')) {
                    pm = text[i] == L'P';
                    ++i;
                }
                break;
            default:
                break;
        }
    }
    blanks();
    if (i != text.size() || y < 0 || mo < 1 || d < 1) return false;
    if (pm == 1 && h < 12) h += 12;
    if (pm == 0 && h == 12) h = 0;
    try {
        out = EncodeDate(y, mo, d) + EncodeTime(h, mi, se, 0);
        return true;
    } catch (...) {
        return false;
    }
}

class TtfsThread : public TEngineThreadBase {
public:
    using TEngineThreadBase::TEngineThreadBase;

protected:
    void LogCommand(const TScsCmd& cmd) override {
        std::wstring line = cmd.Text();
        const size_t p = line.find(L"/login");
        if (p != std::wstring::npos) line.resize(p);
        FLastCmd = line;
        Trace(L"TFS command exec: " + FLastCmd, 1);
    }
    bool CheckResult() override {
        if (Terminated()) return false;
        if (FExitCode == 0 && !FFailed) return true;
        const std::wstring shortText = ShortErrorText(FOutput);
        Trace(L"TFS error: " + shortText, 1);
        ReportError(FOutput.empty() ? L"Unknown TFS error (code " + std::to_wstring(int(FExitCode)) + L")" : shortText,
                    false);
        return false;
    }
    bool RunAndCheck(const TScsCmd& cmd) {
        FFailed = false;
        RunCmd(cmd);
        return CheckResult();
    }
};

class TtfsListItem final : public TtfsThread {
public:
    TtfsListItem(ISCSEngineEvents* cb, TScsCmd cmd, TSCSEngineItems& res, std::wstring path)
        : TtfsThread(cb, std::move(cmd), L""), FRes(res), FPath(std::move(path)) {}

private:
    void Execute() override {
        TtfsThread::Execute();
        if (Success()) tfsout::ParseDir(FOutput, FPath, FRes);
    }
    TSCSEngineItems& FRes;
    std::wstring FPath;
};

class TtfsViewPendingChanges final : public TtfsThread {
public:
    TtfsViewPendingChanges(ISCSEngineEvents* cb, std::vector<TScsCmd> cmds, size_t statCnt, TSCSStatusItems& res,
                           TSCSEngineBase& eng)
        : TtfsThread(cb, std::move(cmds), L""), FRes(res), FStatCnt(statCnt), FEng(eng) {}

private:
    void Execute() override {
        bool failed = false;
        for (size_t i = 0; i < FCommands.size() && !Terminated(); ++i) {
            if (!RunAndCheck(FCommands[i])) {
                failed = true;
                continue;
            }
            if (i < FStatCnt)
                tfsout::ParseStatus(FOutput, FRes);
            else
                tfsout::ParseProperties(FOutput, FRes, [&](const std::wstring& server) {
                    return FEng.GetItemLocalPath(server.size() > 2 ? server.substr(2) : std::wstring(), false);
                });
        }
        FFailed = failed;
        FExitCode = 0;
    }
    TSCSStatusItems& FRes;
    size_t FStatCnt;
    TSCSEngineBase& FEng;
};

class TtfsViewHistory final : public TtfsThread {
public:
    TtfsViewHistory(ISCSEngineEvents* cb, TScsCmd cmd, TSCSHistoryItems& res)
        : TtfsThread(cb, std::move(cmd), L""), FRes(res) {}

private:
    void Execute() override {
        if (RunAndCheck(FCommands[0]))
            tfsout::ParseHistory(FOutput, FRes);
        else
            FFailed = true;
    }
    TSCSHistoryItems& FRes;
};

class TtfsDownloadFirstFoundItem final : public TtfsThread {
public:
    TtfsDownloadFirstFoundItem(ISCSEngineEvents* cb, TScsCmd checkout, TScsCmd get, std::vector<std::wstring> paths)
        : TtfsThread(cb, std::vector<TScsCmd>{std::move(checkout), std::move(get)}, L""), FPaths(std::move(paths)) {}

private:
    void Execute() override {
        for (const auto& cand : FPaths) {
            if (Terminated()) return;
            if (!IsFile(cand)) {
                TScsCmd g = FCommands[1];
                g.args.push_back(cand);
                RunCmd(g);
            }
            TScsCmd c = FCommands[0];
            c.args.push_back(cand);
            RunCmd(c);
            if (FExitCode == 0) {
                FFailed = false;
                FOutput = cand;
                return;
            }
        }
        FOutput.clear();
        FExitCode = 1;
        ReportError(
            L"Can't find object: " + ExtractItemName(FPaths.empty() ? std::wstring() : FPaths[0]) + L" in repository",
            false);
    }
    std::vector<std::wstring> FPaths;
};

bool Run(TSCSEngineTFS& e, TEngineThreadBase&& w) { return e.RunThread(w); }

} // namespace

// ---- output readers ---------------------------------------------------------------------

namespace tfsout {

std::wstring FormatByPicture(TDateTime dt, const std::wstring& picture) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    const int dow = int(std::fmod(std::floor(dt) - 1, 7.0) + 7) % 7; // 30 Dec 1899 was a Saturday
    auto two = [](int v) { return (v < 10 ? L"0" : L"") + std::to_wstring(v); };
    std::wstring r;
    for (const TPiece& p : PictureOf(picture)) {
        if (p.code.empty()) {
            r += p.literal;
            continue;
        }
        const size_t n = p.code.size();
        switch (p.code[0]) {
            case L'd':
                r += n >= 4   ? std::wstring(kDays[dow])
                     : n == 3 ? std::wstring(kDays[dow]).substr(0, 3)
                     : n == 2 ? two(d)
                              : std::to_wstring(d);
                break;
            case L'M':
                r += n >= 4   ? std::wstring(kMonths[mo - 1])
                     : n == 3 ? std::wstring(kMonths[mo - 1]).substr(0, 3)
                     : n == 2 ? two(mo)
                              : std::to_wstring(mo);
                break;
            case L'y':
                r += n <= 2 ? two(y % 100) : std::to_wstring(y);
                break;
            case L'h': {
                const int h12 = h % 12 == 0 ? 12 : h % 12;
                r += n == 2 ? two(h12) : std::to_wstring(h12);
                break;
            }
            case L'H':
                r += n == 2 ? two(h) : std::to_wstring(h);
                break;
            case L'm':
                r += n == 2 ? two(mi) : std::to_wstring(mi);
                break;
            case L's':
                r += n == 2 ? two(s) : std::to_wstring(s);
                break;
            case L't':
                r += n == 1 ? (h < 12 ? L"A" : L"P") : (h < 12 ? L"AM" : L"PM");
                break;
            default:
                break;
        }
    }
    return r;
}

TDateTime ParseTfsDate(const std::wstring& text, const std::wstring& longDate, const std::wstring& longTime) {
    const std::wstring t = TrimStr(text);
    TDateTime d = 0;
    const std::wstring tries[] = {longDate + L" " + longTime, longDate,
                                  L"yyyy-MM-dd HH:mm:ss",     L"dd/MM/yyyy HH:mm:ss",
                                  L"M/d/yyyy h:mm:ss tt",     L"dddd, MMMM d, yyyy h:mm:ss tt"};
    for (const auto& pic : tries)
        if (!pic.empty() && ParseBy(t, pic, d)) return d;
    return 0;
}

bool SplitTfsField(const std::wstring& line, std::wstring& key, std::wstring& value) {
    const size_t c = line.find(L':');
    if (c == std::wstring::npos) return false;
    key = TrimStr(line.substr(0, c));
    value = c + 2 <= line.size() ? TrimStr(line.substr(c + 1)) : std::wstring();
    return true;
}

void ParseDir(const std::wstring& text, const std::wstring& listed, TSCSEngineItems& items) {
    const wchar_t* cur = text.c_str();
    bool taking = false;
    std::wstring prefix;
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        if (line.empty()) {
            taking = false;
            continue;
        }
        if (line.size() > 2 && line.rfind(L"$/", 0) == 0 && line.back() == L':') {
            const std::wstring F = line.substr(2, line.size() - 3);
            taking = IsSubPath(listed, F);
            prefix.clear();
            if (taking) {
                const std::wstring l = ExcludeTrailingSlash(listed);
                if (F.size() > l.size()) prefix = F.substr(l.empty() ? 0 : l.size() + 1) + L"/";
            }
            continue;
        }
        if (!taking) continue;
        TSCSEngineItem* it = items.AddItem();
        it->is_file = line[0] != L'$';
        it->name = it->is_file ? line : line.substr(1);
        it->path = prefix + it->name;
    }
}

void ParseHistory(const std::wstring& text, TSCSHistoryItems& history) {
    const wchar_t* cur = text.c_str();
    TSCSHistoryItem* item = nullptr;
    bool files = false, comment = false;
    const std::wstring ld = ScsPlatform().longDateFormat(), lt = ScsPlatform().longTimeFormat();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        if (line.empty()) {
            comment = false;
            continue;
        }
        if (comment && item) {
            item->comment += line;
            continue;
        }
        if (line[0] == L'-') {
            item = history.AddItem();
            files = false;
            continue;
        }
        if (!item) continue;
        if (files) {
            const size_t p = line.find(L"$/");
            if (p == std::wstring::npos) continue;
            const std::wstring act = LowerStr(TrimStr(line.substr(0, p)));
            item->AddFile(TrimStr(line.substr(p + 2)), act == L"add"      ? os_add
                                                       : act == L"edit"   ? os_mod
                                                       : act == L"delete" ? os_del
                                                                          : os_none);
            continue;
        }
        std::wstring k, v;
        if (!SplitTfsField(line, k, v)) continue;
        if (EqualText(k, L"Items")) {
            files = true;
        } else if (EqualText(k, L"Changeset")) {
            item->revision = int32_t(std::wcstol(v.c_str(), nullptr, 10));
            item->revId = std::to_wstring(item->revision);
        } else if (EqualText(k, L"User")) {
            item->author = v;
        } else if (EqualText(k, L"Comment")) {
            comment = true;
            item->comment += v;
        } else if (EqualText(k, L"Date")) {
            item->date = ParseTfsDate(v, ld, lt);
        }
    }
}

void ParseStatus(const std::wstring& text, TSCSStatusItems& statuses) {
    const wchar_t* cur = text.c_str();
    TSCSStatusItem* item = nullptr;
    const std::wstring ld = ScsPlatform().longDateFormat(), lt = ScsPlatform().longTimeFormat();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        if (line.empty()) {
            item = nullptr;
            continue;
        }
        if (line[0] == L'$') {
            item = statuses.AddItem();
            continue;
        }
        std::wstring k, v;
        if (!item || !SplitTfsField(line, k, v)) continue;
        if (EqualText(k, L"User")) {
            item->author = v;
        } else if (EqualText(k, L"Date")) {
            item->changeDate = ParseTfsDate(v, ld, lt);
        } else if (EqualText(k, L"Lock")) {
            item->is_locked = !EqualText(v, L"none");
        } else if (EqualText(k, L"Change")) {
            const std::wstring c = LowerStr(v);
            if (c == L"add")
                item->status = os_add;
            else if (c == L"delete")
                item->status = os_del;
            else if (c == L"lock")
                item->status = os_none;
            else if (c == L"edit")
                item->status = os_mod;
        } else if (k == L"Local item") {
            const size_t b = v.find(L']');
            item->path = TrimStr(b == std::wstring::npos ? v : v.substr(b + 1));
        }
    }
}

void ParseProperties(const std::wstring& text, TSCSStatusItems& statuses,
                     const std::function<std::wstring(const std::wstring&)>& localOf) {
    const wchar_t* cur = text.c_str();
    TSCSStatusItem* item = nullptr;
    const std::wstring ld = ScsPlatform().longDateFormat(), lt = ScsPlatform().longTimeFormat();
    auto num = [](const std::wstring& v) { return int32_t(std::wcstol(v.c_str(), nullptr, 10)); };
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        if (line.empty()) {
            item = nullptr;
            continue;
        }
        std::wstring k, v;
        if (!SplitTfsField(line, k, v)) continue;
        if (EqualText(k, L"Server path") && !item) {
            const std::wstring local = localOf(v);
            const int at = statuses.FindItem(local);
            if (at >= 0) {
                item = statuses.Get_Item(at);
            } else {
                item = statuses.AddItem();
                item->path = local;
            }
            continue;
        }
        if (!item) continue;
        if (EqualText(k, L"Changeset")) {
            if (item->revision == 0)
                item->revision = num(v);
            else
                item->rep_revision = num(v);
        } else if (EqualText(k, L"Last modified")) {
            if (item->changeDate == 0) item->changeDate = ParseTfsDate(v, ld, lt);
        } else if (EqualText(k, L"Size")) {
            item->size = uint32_t(num(v));
        } else if (EqualText(k, L"Lock")) {
            item->is_locked = !EqualText(v, L"none");
        } else if (EqualText(k, L"Lock owner")) {
            item->locker = v;
        }
    }
}

void ParseWorkspaces(const std::wstring& text, std::wstring& workspace,
                     std::vector<std::pair<std::wstring, std::wstring>>& folders) {
    const size_t w = PosText(text, L"Workspace", 1);
    if (w > 0) {
        const size_t c = text.find(L':', w - 1);
        if (c != std::wstring::npos) {
            size_t e = text.find(L'\r', c);
            if (e == std::wstring::npos) e = text.find(L'\n', c);
            workspace = TrimStr(text.substr(c + 1, e == std::wstring::npos ? std::wstring::npos : e - c - 1));
        }
    }
    const size_t wf = PosText(text, L"Working folders:", 1);
    if (wf == 0) return;
    const std::wstring rest = text.substr(wf - 1 + 16);
    const wchar_t* cur = rest.c_str();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        const size_t d = line.find(L"$/");
        if (d == std::wstring::npos) continue;
        const size_t c = line.find(L':', d + 2);
        if (c == std::wstring::npos) continue;
        const std::wstring S = TrimStr(line.substr(d + 2, c - d - 2));
        const std::wstring F = TrimStr(line.substr(c + 1));
        if (S.empty() && F.empty()) continue;
        folders.emplace_back(S, F);
    }
}

} // namespace tfsout

// ---- the engine -------------------------------------------------------------------------

std::vector<std::wstring> TSCSEngineTFS::CommentArg(const std::wstring& msg) {
    if (msg.empty()) return {};
    return {L"/comment:" + msg};
}

void TSCSEngineTFS::ConnectEngine(const std::wstring& login, const std::wstring& password) {
    add_pars = {L"/noprompt"};
    child_env.clear();
    if (!login.empty() && !ScsPlatform().storeToolCredential(url, login, password))
        child_env.push_back(L"QV_TF_LOGIN=" + login + L"," + password);
    const std::wstring LP = wsp_dir + ToLocalSeps(proj_path);
    PWaitForm wait = ScsUi().ShowWaitForm(L"Mapping work folder...");
    auto run = [&](const std::vector<std::wstring>& args, bool raise, std::wstring* out) {
        int code = 0;
        const std::wstring o = ExecSCSTool(MakeCmd(args), code, 60000, wsp_dir, 1);
        if (out) *out = o;
        if (raise && code != 0) throw std::runtime_error(EncodeUtf8(L"TFS connection error: " + o));
        return code == 0;
    };
    std::wstring out;
    const std::wstring server = L"$/" + proj_path;
    if (run({L"workspaces", L"/collection:" + url, L"/format:detailed"}, false, &out)) {
        std::wstring ws;
        std::vector<std::pair<std::wstring, std::wstring>> folders;
        tfsout::ParseWorkspaces(out, ws, folders);
        const std::wstring P = ExcludeTrailingSlash(proj_path);
        int best = -1;
        for (size_t i = 0; i < folders.size(); ++i) {
            const std::wstring& S = folders[i].first;
            if (S.size() <= P.size() && EqualText(P.substr(0, S.size()), S) &&
                (best < 0 || S.size() > folders[size_t(best)].first.size()))
                best = int(i);
        }
        bool move = false;
        if (best >= 0) {
            const std::wstring& S = folders[size_t(best)].first;
            const std::wstring& F = folders[size_t(best)].second;
            const std::wstring W = ExcludeTrailingSlash(LP);
            const size_t eLen = W.size() + S.size() >= P.size() ? W.size() + S.size() - P.size() : 0;
            const std::wstring E = ExcludeTrailingSlash(LP.substr(0, std::min(eLen, LP.size())));
            if (EqualText(ExcludeTrailingSlash(F), E)) return;
            const std::wstring old = F + (W.size() > E.size() ? W.substr(E.size()) : std::wstring());
            if (wait) wait->Hide();
            const std::wstring q = L"\"";
            const int a = ScsUi().Ask(
                L"You specified a new workspace for your project. Would you like to move all files from the old "
                L"workspace " +
                    q + old + q + L" to the new workspace " + q + W + q +
                    L"?\r\n\r\nYes - map new workspace folder and get all latest files recursively for the entire "
                    L"project (recommended).\r\nNo - map new workspace folder but don't get latest.\r\nCancel - abort "
                    L"source control project opening operation.",
                L"Warning", scsmb::YesNoCancel | scsmb::IconWarning);
            if (a == scsmb::IdCancel) throw EAbort();
            if (wait) wait->Show();
            move = a == scsmb::IdYes;
        }
        std::vector<std::wstring> map{L"workfold", L"/map", server, LP};
        if (!ws.empty()) map.push_back(L"/workspace:" + ws);
        run(map, true, nullptr);
        if (move && FHost) FHost->HostStartGetLatest(proj_path, L"Moving files to workspace...");
        return;
    }
    run({L"workspace", L"/new", L"/s:" + url}, true, nullptr);
    run({L"workfold", L"/map", server, LP}, true, nullptr);
}

bool TSCSEngineTFS::ListItems(const std::wstring& repPath, bool recursive, ISCSEngineEvents* events,
                              TSCSEngineItems& items) {
    std::vector<std::wstring> a{L"dir"};
    if (recursive) a.push_back(L"/recursive");
    a.push_back(RepPathArg(repPath));
    return Run(*this, TtfsListItem(events, MakeCmd(a), items, repPath));
}

bool TSCSEngineTFS::Checkout(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) {
    if (!GetLatest(item, recursive, events)) return false;
    std::vector<std::wstring> a{L"checkout", GetItemLocalPath(item.path, false)};
    if (recursive) a.push_back(L"/recursive");
    return Run(*this, TtfsThread(events, MakeCmd(a), L""));
}

bool TSCSEngineTFS::GetLatest(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) {
    const std::wstring local = GetItemLocalPath(item.path, false);
    std::vector<std::wstring> a{L"get"};
    if (!PathExists(local)) a.push_back(L"/all");
    a.push_back(local);
    if (recursive) a.push_back(L"/recursive");
    return Run(*this, TtfsThread(events, MakeCmd(a), L""));
}

bool TSCSEngineTFS::DownloadFirstFoundItem(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < items.GetCount(); ++i) paths.push_back(GetItemLocalPath(items.GetItem(i)->path, false));
    if (paths.empty()) return false;
    return Run(*this, TtfsDownloadFirstFoundItem(events, MakeCmd({L"checkout"}), MakeCmd({L"get"}), paths));
}

bool TSCSEngineTFS::Lock(TSCSEngineItems& items, const std::wstring&, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"lock", L"/lock:checkin"}, 1);
    return !cmds.empty() && Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::Unlock(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"lock", L"/lock:none"}, 1);
    return !cmds.empty() && Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::LoadHistory(const std::wstring& repPath, ISCSEngineEvents* events, TSCSHistoryItems& history) {
    return Run(*this,
               TtfsViewHistory(events, MakeCmd({L"history", L"/format:detailed", L"/recursive", RepPathArg(repPath)}),
                               history));
}

bool TSCSEngineTFS::GetPendingChanges(TSCSEngineItems& items, ISCSEngineEvents* events, TSCSStatusItems& statuses,
                                      bool withServer) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"status", L"/format:detailed", L"/recursive"}, 3);
    const size_t statCnt = cmds.size();
    if (withServer) BuildItemCommands(items, cmds, {L"properties", L"/recursive"}, 3);
    return Run(*this, TtfsViewPendingChanges(events, std::move(cmds), statCnt, statuses, *this));
}

bool TSCSEngineTFS::GetFileRevision(const std::wstring& repPath, const std::wstring& rev, const std::wstring& destFile,
                                    ISCSEngineEvents* events) {
    const std::wstring aside =
        IncludeTrailingDelim(ExtractFileDir(destFile)) + L"." + ExtractItemName(destFile) + L".qvview";
    DeleteFileForce(aside);
    std::vector<std::wstring> a{L"view", L"$/" + repPath, L"/output:" + aside};
    if (!rev.empty() && rev != L"-1") a.push_back(L"/version:" + rev);
    const bool ok = Run(*this, TtfsThread(events, MakeCmd(a), L""));
    std::string bytes;
    const bool moved = ok && LoadFileBytes(aside, bytes) && WriteFileAside(destFile, bytes);
    DeleteFileForce(aside);
    return moved;
}

bool TSCSEngineTFS::Add(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"add"}, 0);
    return !cmds.empty() && Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::Delete(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"delete"}, 1);
    std::vector<std::wstring> checkin{L"checkin"};
    for (auto& a : CommentArg(msg)) checkin.push_back(a);
    BuildItemCommands(items, cmds, checkin, 1);
    return !cmds.empty() && Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::Commit(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    std::vector<std::wstring> checkin{L"checkin"};
    for (auto& a : CommentArg(msg)) checkin.push_back(a);
    BuildItemCommands(items, cmds, checkin, 0);
    return !cmds.empty() && Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::CreateFolder(const std::wstring& repPath, const std::wstring& msg, ISCSEngineEvents* events) {
    const std::wstring local = wsp_dir + ToLocalSeps(repPath);
    std::error_code ec;
    if (!std::filesystem::create_directory(FsPath(local), ec) || ec) return false;
    std::vector<TScsCmd> cmds;
    cmds.push_back(MakeCmd({L"add", local}));
    std::vector<std::wstring> checkin{L"checkin", local};
    for (auto& a : CommentArg(msg)) checkin.push_back(a);
    cmds.push_back(MakeCmd(checkin));
    return Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::Revert(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"undo"}, 1);
    return !cmds.empty() && Run(*this, TtfsThread(events, std::move(cmds), L""));
}

bool TSCSEngineTFS::RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) {
    return Run(*this, TtfsThread(events, MakeCmd(arguments), L""));
}

bool TSCSEngineTFS::ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) {
    return Run(*this, TtfsThread(events,
                                 MakeCmd({L"view", L"/recursive", L"/output:" + IncludeTrailingDelim(destDir),
                                          GetItemLocalPath(repPath, false)}),
                                 L""));
}

} // namespace qv
