#include "editors/EditorRules.h"

#include <cwchar>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

bool TitleSwitch(const std::wstring& param, std::wstring& title) {
    if (param.size() < 4 || !EqualAsciiText(std::wstring_view(param).substr(0, 4), L"-tn:")) return false;
    title = param.substr(4);
    if (title.size() > 1 && title.front() == L'"') title = title.substr(1, title.size() - 2);
    return true;
}

std::vector<TCmdAction> PlanCommandLine(const std::vector<std::wstring>& items) {
    std::vector<TCmdAction> out;
    std::wstring conn;
    for (const std::wstring& item : items) {
        if (item.size() >= 8 && EqualAsciiText(std::wstring_view(item).substr(0, 8), L"qv:trace")) continue;
        if (!item.empty() && item[0] == L'-') {
            if (EqualAsciiText(item, L"-r"))
                out.push_back({TCmdAction::caReadOnly, {}, {}});
            else if (item.size() >= 3 && EqualAsciiText(std::wstring_view(item).substr(0, 3), L"-c:"))
                conn = item.substr(3);
            continue;
        }
        if (!item.empty()) out.push_back({TCmdAction::caOpen, item, conn});
    }
    return out;
}

std::wstring InstanceParamText(const std::vector<std::wstring>& args, TsiSendParam send) {
    if (args.empty() || send == siNone) return {};
    if (send == siFirstParam) return args.front();
    std::wstring text;
    for (const std::wstring& a : args) {
        if (!text.empty()) text += L';';
        text += L'"' + a + L'"';
    }
    return text;
}

std::vector<std::wstring> SplitHandedOver(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::wstring cur;
    bool quoted = false;
    auto flush = [&] {
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    };
    for (wchar_t c : text) {
        if (c == L'"')
            quoted = !quoted;
        else if (c == L';' && !quoted)
            flush();
        else
            cur += c;
    }
    flush();
    return out;
}

std::wstring NewDocumentName(const std::vector<std::wstring>& taken) {
    for (int n = 1;; ++n) {
        const std::wstring name = L"SQLQuery" + std::to_wstring(n) + L".sql";
        bool used = false;
        for (const std::wstring& t : taken) used = used || EqualIdentText(t, name);
        if (!used) return name;
    }
}

bool IsNewDocumentName(const std::wstring& fileName) {
    return fileName.find(L'\\') == std::wstring::npos && fileName.find(L'/') == std::wstring::npos;
}

TDocTitle DocTitle(const std::wstring& fileName, const TConnInfo& conn, bool modified) {
    TDocTitle t;
    const size_t cut = fileName.find_last_of(L"\\/");
    t.title = fileName.empty() ? std::wstring(L"Untitled") : cut == std::wstring::npos ? fileName : fileName.substr(cut + 1);
    t.hint = fileName;
    if (conn.Get(L"connected") != L"1") {
        t.title += L" - Not connected";
        t.hint += L"\r\nNot connected";
    } else {
        const std::wstring server = conn.Get(L"server"), user = conn.Get(L"username");
        if (!server.empty()) {
            t.title += L" - " + server;
            t.hint += L"\r\nServer: " + server;
        }
        if (!user.empty()) {
            t.title += L" - " + user;
            t.hint += L"\r\nUser: " + user;
        }
    }
    if (modified) t.title = L"*" + t.title;
    return t;
}

std::wstring ExecTimeText(std::int64_t s) {
    if (s <= 0) return {};
    if (s < 60) return std::to_wstring(s) + L" sec";
    wchar_t buf[48];
    if (s < 3600) {
        std::swprintf(buf, 48, L"%02lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
        return buf;
    }
    const std::int64_t day = 86400, rest = s % day;
    std::swprintf(buf, 48, L"%02lld:%02lld:%02lld", static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return s > day ? CountNoun(s / day, L"day") + L" " + buf : std::wstring(buf);
}

namespace {

int NumberOr(const std::wstring& s, int fallback) {
    if (s.empty()) return fallback;
    wchar_t* end = nullptr;
    const long v = std::wcstol(s.c_str(), &end, 10);
    return end && *end == 0 ? static_cast<int>(v) : fallback;
}

} // namespace

TStatusConn StatusFromConnInfo(const TConnInfo& conn, int (*brightness)(std::int32_t)) {
    TStatusConn st;
    if (conn.Pairs().empty()) return st;
    st.connected = conn.Get(L"connected") == L"1";
    st.dbType = NumberOr(conn.Get(L"dbtype"), -1);
    if (!st.connected) return st;
    st.server = conn.Get(L"server_sb");
    if (st.server.empty()) st.server = conn.Get(L"server");
    st.database = conn.Get(L"database");
    if (EqualAsciiText(st.database, L"noDb")) st.database.clear();
    st.user = conn.Get(L"username");
    const std::wstring session = conn.Get(L"sessionid");
    if (!session.empty()) st.user += L" (" + session + L")";
    st.colour = NumberOr(conn.Get(L"hilicolour"), 0);
    st.whiteText = st.colour != 0 && brightness && brightness(st.colour) < 130;
    return st;
}

TCmdState TargetCommandState(std::intptr_t r, int tag, TExecState state) {
    if (r < 1) return {};
    TCmdState st{r != 4, ((r - 1) & 8) != 0};
    if (r == 4) return st;
    switch (tag) {
        case 3:
            st.enabled = state == estNone;
            break;
        case 6: case 7: case 28: case 54: case 100: case 101: case 103: case 105: case 121: case 141: case 143:
        case 151: case 186:
            st.enabled = state == estNone || state == estSynCheck;
            break;
        case 149:
            st.enabled = state != estNone && state != estCancel;
            break;
        default:
            break;
    }
    return st;
}

TCmdState AppCommandState(int r) { return {(r & 3) == 0, (r & 8) != 0}; }

std::wstring ExecStateCaption(TExecState state) {
    switch (state) {
        case estExecute: return L"Executing queries";
        case estSynCheck: return L"Syntax check";
        case estExecPlan: return L"Query execution plan";
        case estCancel: return L"Canceling active queries";
        case estDataPreview: return L"Preview Data";
        default: return {};
    }
}

} // namespace qv
