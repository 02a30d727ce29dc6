// Reading the host's connection from its captions and add-in texts.
#include "attach/ConnContext.h"

#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

namespace {

constexpr std::size_t kMaxCaption = 1024;

std::wstring Limit(const std::wstring& s) { return s.size() > kMaxCaption ? s.substr(0, kMaxCaption) : s; }

// server.database at the last dot; the server must not be empty.
bool SplitAtLastDot(const std::wstring& s, THostDbContext& ctx) {
    const auto dot = s.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0) return false;
    ctx.srv = s.substr(0, dot);
    ctx.db = s.substr(dot + 1);
    return true;
}

bool IsSafeContext(const THostDbContext& c) {
    return !IsUnsafeConnValue(c.srv) && !IsUnsafeConnValue(c.db) && !IsUnsafeConnValue(c.user) &&
           !IsUnsafeConnValue(c.port);
}

bool Accept(THostDbContext found, THostDbContext& ctx) {
    if (!IsSafeContext(found)) return false;
    ctx = std::move(found);
    return true;
}

} // namespace

bool IsUnsafeConnValue(const std::wstring& v) {
    for (wchar_t ch : v)
        if (ch < 32 || ch == 127) return true;
    static const wchar_t* const keys[] = {L"DRIVER", L"DSN", L"FILEDSN", L"SAVEFILE"};
    for (const wchar_t* k : keys) {
        const std::wstring key = k;
        for (std::size_t at = 0; at + key.size() <= v.size(); ++at) {
            if (!EqualAsciiText(v.substr(at, key.size()), key)) continue;
            // A key only where a pair can start: at the start or after a separator of pairs.
            if (at > 0 && IsIdentChar(v[at - 1])) continue;
            std::size_t e = at + key.size();
            while (e < v.size() && (v[e] == L' ' || v[e] == L'\t')) ++e;
            if (e < v.size() && v[e] == L'=') return true;
        }
    }
    return false;
}

bool ParseDevenvCaption(const std::wstring& caption, THostDbContext& ctx) {
    std::wstring t = Limit(caption);
    if (t.size() < 4) return false;
    if (t.back() == L'*') t.pop_back();
    if (EndsText(t, L"disconnected")) return false;
    std::wstring kept;
    if (!t.empty() && t.back() == L')') {
        const auto open = t.rfind(L'(');
        if (open == std::wstring::npos) return false;
        kept = t.substr(open + 1, t.size() - open - 2);
    } else {
        const auto dash = t.find(L" - ");
        if (dash == std::wstring::npos || dash == 0) return false;
        kept = t.substr(0, dash);
    }
    THostDbContext found;
    if (!SplitAtLastDot(kept, found)) return false;
    return Accept(std::move(found), ctx);
}

bool ParseSsmsCaption(const std::wstring& caption, THostDbContext& ctx) {
    std::wstring t = Limit(caption);
    if (t.size() < 4) return false;
    if (EndsText(t, L".mdx") || EndsText(t, L".mdx*")) return false;
    const auto dash = t.find(L" - ");
    if (dash == std::wstring::npos) return false;
    THostDbContext found;
    if (EndsText(t, L".sql") || EndsText(t, L".sql*")) {
        t = t.substr(0, dash);
    } else {
        t = t.substr(dash + 3);
        found.userFromCaption = true;
        const auto open = t.find(L'(');
        if (open != std::wstring::npos) {
            const auto end = t.find(L" (", open + 1);
            if (end != std::wstring::npos) found.user = t.substr(open + 1, end - open - 1);
        }
    }
    const auto blank = t.find(L' ');
    if (blank != std::wstring::npos) t.resize(blank);
    if (!SplitAtLastDot(t, found)) return false;
    return Accept(std::move(found), ctx);
}

bool ParseWpfConnStr(const std::wstring& s, THostDbContext& ctx) {
    static const std::wstring prefix = L"mssql:://";
    if (s.size() < prefix.size() || !EqualAsciiText(s.substr(0, prefix.size()), prefix)) return false;
    const std::wstring rest = s.substr(prefix.size());
    const auto slash = rest.find(L'/');
    if (slash == std::wstring::npos || slash == 0) return false;
    THostDbContext found;
    found.srv = rest.substr(0, slash);
    const auto next = rest.find(L'/', slash + 1);
    found.db = rest.substr(slash + 1, next == std::wstring::npos ? std::wstring::npos : next - slash - 1);
    return Accept(std::move(found), ctx);
}

bool ParseWorkbenchText(const std::wstring& text, THostDbContext& ctx) {
    THostDbContext found;
    bool haveSrv = false;
    auto valueAt = [&](std::size_t p) {
        // Blanks and control characters lead the value; a line end there leaves it empty.
        while (p < text.size() && text[p] <= L' ' && text[p] != L'\r' && text[p] != L'\n') ++p;
        std::size_t e = p;
        while (e < text.size() && text[e] != L'\r' && text[e] != L'\n') ++e;
        return text.substr(p, e - p);
    };
    auto starts = [&](std::size_t p, const wchar_t* key) {
        const std::wstring k = key;
        return text.size() - p >= k.size() && EqualAsciiText(text.substr(p, k.size()), k);
    };
    for (std::size_t p = 0; p <= text.size();) {
        if (!haveSrv && starts(p, L"Host:")) {
            std::wstring v = valueAt(p + 5);
            const auto colon = v.find(L':');
            if (colon != std::wstring::npos) {
                found.port = v.substr(colon + 1);
                v.resize(colon);
            }
            found.srv = v;
            haveSrv = !v.empty();
        } else if (found.db.empty() && starts(p, L"Schema:")) {
            found.db = valueAt(p + 7);
        } else if (found.user.empty() && starts(p, L"User:")) {
            found.user = valueAt(p + 5);
        }
        const auto lf = text.find(L'\n', p);
        if (lf == std::wstring::npos) break;
        p = lf + 1;
    }
    if (found.user.empty() ? found.db.empty() : found.srv.empty()) return false;
    return Accept(std::move(found), ctx);
}

bool IsLoggedOnUser(const std::wstring& user, const TWinUser& logon) {
    if (user.empty() || !logon.known) return true;
    if (EqualText(user, logon.name)) return true;
    const auto bs = logon.name.rfind(L'\\');
    return bs != std::wstring::npos && user.find(L'\\') == std::wstring::npos &&
           EqualText(user, logon.name.substr(bs + 1));
}

TDbContextResult ApplyDbContext(TCtxHost host, const THostDbContext& ctx, TConnectPref& conn, bool checkOnly,
                                const TWinUser& logon, const TConnectGrPref* stored) {
    TDbContextResult r;
    if (host == TCtxHost::MySqlWB && ctx.user.empty()) {
        if (!ctx.db.empty() && !conn.userName.empty() && !EqualIdentText(conn.dbName, ctx.db)) {
            conn.dbName = ctx.db;
            r.change = 1;
        }
        return r;
    }
    if (ctx.srv.empty()) return r;
    if (!checkOnly || !EqualText(conn.srvName, ctx.srv))
        r.change = 2;
    else if (!EqualIdentText(conn.dbName, ctx.db))
        r.change = 1;
    if (r.change == 0) return r;
    conn.srvName = ctx.srv;
    conn.dbName = ctx.db;
    if (host == TCtxHost::MySqlWB) {
        if (conn.userName != ctx.user) {
            // Another user's password only from a stored connection to this very server and port.
            conn.userPswd.clear();
            const TConnectPref* from = nullptr;
            if (stored) {
                for (int i = 0; i < stored->Count() && !from; ++i) {
                    const TConnectPref* c = stored->Conn(i);
                    if (c->dbType == dbMySql && c->userName == ctx.user && EqualText(c->srvName, ctx.srv) &&
                        c->srvPort == ctx.port)
                        from = c;
                }
            }
            if (from)
                conn.userPswd = from->userPswd;
            else
                r.needPassword = true;
        }
        conn.userName = ctx.user;
        conn.srvPort = ctx.port;
        if (conn.dll.empty() && conn.dcType == dcOdbc) conn.dll = L"Driver={MySQL ODBC 5.1 Driver}";
        return r;
    }
    if (ctx.userFromCaption) {
        if (IsLoggedOnUser(ctx.user, logon)) {
            conn.authType = 1;
        } else {
            conn.authType = 0;
            if (conn.userName != ctx.user) {
                // The password of one login is never sent for another.
                conn.userPswd.clear();
                r.needPassword = true;
            }
            conn.userName = ctx.user;
        }
    }
    conn.SetTimeOut1(3);
    if (conn.dll.empty()) {
        if (conn.dcType == dcOdbc)
            conn.dll = L"Driver={SQL Server}";
        else if (conn.dcType == dcAdoNet)
            conn.dll = L"System.Data.SqlClient";
    }
    return r;
}

TDbContextResult GetDbContext(TDbContextSource& src, TConnectPref* conn, bool checkOnly) {
    if (!conn || src.IgnoreUICtx()) return {};
    THostDbContext ctx;
    bool ok = false;
    const TCtxHost host = src.Host();
    switch (host) {
        case TCtxHost::VsDevenv:
            ok = ParseDevenvCaption(src.CaptionText(), ctx);
            break;
        case TCtxHost::VsSsms:
            ok = ParseSsmsCaption(src.CaptionText(), ctx);
            break;
        case TCtxHost::Wpf:
            ok = ParseWpfConnStr(src.WpfConnStr(), ctx);
            break;
        case TCtxHost::MySqlWB: {
            std::wstring text;
            ok = src.WorkbenchText(text) && ParseWorkbenchText(text, ctx);
            break;
        }
        default:
            break; // other hosts name no connection: nothing is read, nothing changes
    }
    if (!ok) return {};
    const TWinUser logon = ctx.userFromCaption ? src.LoggedOnUser() : TWinUser{};
    return ApplyDbContext(host, ctx, *conn, checkOnly, logon, src.StoredConns());
}

std::wstring DocumentName(const TDocNameSource& s, bool fullPath) {
    auto tilde = [](const std::wstring& n) {
        const std::wstring f = GetFileName(n);
        return !f.empty() && f[0] == L'~';
    };
    std::wstring name = s.srcFileName;
    if ((name.empty() || tilde(name)) && s.hasDocument) {
        name = s.docFileName;
        if (tilde(name)) name = s.docDisplayName;
    }
    if (name.empty() && s.captionHasParent) name = Limit(s.captionText);
    if (int p = PosText(name, L".sql"); p > 0) name.resize(std::size_t(p - 1 + 4));
    return fullPath ? name : GetFileName(name);
}

} // namespace qv
