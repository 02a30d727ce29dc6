/*
 * Turns plain inputs (argument lists, connection texts, numeric command answers, zoom texts) into
 * the values an editor window shows or acts on. The functions keep no state between calls, so a
 * result depends on the arguments alone. Some are built as pairs: SplitHandedOver takes apart what
 * InstanceParamText joins, and ZoomPoints and ZoomPercent convert in opposite directions. For
 * printing, control runs from LayPrintLine, which splits a line into three parts, through
 * ExpandPrintFields, which finds the fields, to PrintFieldValue, which fills one field.
 */
#include "editors/EditorRules.h"

#include <cwchar>

#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"

namespace qv {

bool TitleSwitch(const std::wstring& param, std::wstring& title) {
    // title is written only after the prefix has matched, so on false the caller's value is
    // untouched.
    if (param.size() < 4 || !EqualAsciiText(std::wstring_view(param).substr(0, 4), L"-tn:")) return false;
    title = param.substr(4);
    // The size test comes first because front() needs a character, and it leaves a title that is
    // one lone quote as it is.
    if (title.size() > 1 && title.front() == L'"') title = title.substr(1, title.size() - 2);
    return true;
}

// conn carries over from item to item until the next "-c:". For a.sql, -c:X, b.sql, -c:, c.sql the
// files open with an empty text, X and an empty text again.
std::vector<TCmdAction> PlanCommandLine(const std::vector<std::wstring>& items) {
    std::vector<TCmdAction> out;
    std::wstring conn;
    for (const std::wstring& item : items) {
        // Tested ahead of the rest because such an item has no leading "-" and would otherwise be
        // opened as a file.
        if (item.size() >= 8 && EqualAsciiText(std::wstring_view(item).substr(0, 8), L"qv:trace")) continue;
        if (!item.empty() && item[0] == L'-') {
            if (EqualAsciiText(item, L"-r"))
                out.push_back({TCmdAction::caReadOnly, {}, {}});
            else if (item.size() >= 3 && EqualAsciiText(std::wstring_view(item).substr(0, 3), L"-c:"))
                conn = item.substr(3);
            // Options end here whether recognised or not, so a "-tn:" item is never taken for a
            // file name; its title is read by TitleSwitch.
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
        // Even an empty argument adds its two quotes, so text is empty only before the first one
        // and the separators stay right.
        if (!text.empty()) text += L';';
        text += L'"' + a + L'"';
    }
    return text;
}

// A quote only flips the state and is not copied, wherever it stands. The text "a;b.sql";"c.sql"
// gives a;b.sql and c.sql, because the first ";" lies inside quotes.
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
    // The last item has no ";" after it, so it is stored here.
    flush();
    return out;
}

// The loop ends because taken is finite: at most one number more than it has names is tried. With
// SQLQuery1.sql and SQLQuery3.sql taken, the result is SQLQuery2.sql.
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

// The title gets the bare file name and the hint the full one, then both grow side by side.
// C:\q\a.sql, modified and connected to srv as sa, has the title "*a.sql - srv - sa", while its
// hint lists path, server and user on separate lines without the star.
TDocTitle DocTitle(const std::wstring& fileName, const TConnInfo& conn, bool modified) {
    TDocTitle t;
    const size_t cut = fileName.find_last_of(L"\\/");
    t.title = fileName.empty()            ? std::wstring(L"Untitled")
              : cut == std::wstring::npos ? fileName
                                          : fileName.substr(cut + 1);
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

// 125 gives "02:05" and 3725 gives "01:02:05". The casts to long long match %lld on platforms
// where int64_t is another type.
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

// The whole text must be a number: "12x" stops the scan at "x" and gives the fallback, as an empty
// text does.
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
    // Set before the return below, so a document that is not connected still tells its database
    // kind.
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
    // Colour 0 means no highlight, so brightness is not asked for it; a null brightness leaves the
    // text dark.
    st.whiteText = st.colour != 0 && brightness && brightness(st.colour) < 130;
    return st;
}

TCmdState TargetCommandState(std::intptr_t r, uint32_t cmd, TExecState state) {
    if (r < 1) return {};
    // The checked bit is read from r - 1, so 1 is enabled and unchecked while 9 is enabled and
    // checked. The switch below changes only enabled.
    TCmdState st{r != 4, ((r - 1) & 8) != 0};
    if (r == 4) return st;
    switch (cmd) {
        case cmdCheckSyntax:
            st.enabled = state == estNone;
            break;
        case cmdConnect:
        case cmdRefreshCache:
        case cmdExecute:
        case cmdScriptData:
        case cmdTestDataGenerator:
        case cmdUnitTests:
        case cmdExecutionPlan:
        case cmdLoadGenerator:
        case cmdRepositoryBrowser:
        case cmdScriptDdl:
        case cmdCodeGenerator:
        case cmdImportExcel:
        case cmdDatabaseExplorer:
            // A running syntax check does not block these commands, though it does block starting
            // another check.
            st.enabled = state == estNone || state == estSynCheck;
            break;
        case cmdCancelExecution:
            // Once cancelling has begun the button goes off, so it is not offered twice for one
            // job.
            st.enabled = state != estNone && state != estCancel;
            break;
        default:
            break;
    }
    return st;
}

// Unlike TargetCommandState this reads r without an offset: 0 is enabled, 8 is enabled and
// checked, and either of the two lowest bits disables.
TCmdState AppCommandState(int r) { return {(r & 3) == 0, (r & 8) != 0}; }

std::wstring ExecStateCaption(TExecState state) {
    switch (state) {
        case estExecute:
            return L"Executing queries";
        case estSynCheck:
            return L"Syntax check";
        case estExecPlan:
            return L"Query execution plan";
        case estCancel:
            return L"Canceling active queries";
        case estDataPreview:
            return L"Preview Data";
        default:
            return {};
    }
}

bool ZoomFromText(const std::wstring& text, int& percent) {
    size_t n = 0;
    while (n < text.size() && text[n] >= L'0' && text[n] <= L'9') ++n;
    if (n < 2) return false;
    // More than four digits fall back to 100 without being parsed, so NumberOr sees at most 9999.
    // No range is applied here; ZoomPoints limits the result.
    percent = n > 4 ? 100 : NumberOr(text.substr(0, n), 100);
    return true;
}

int ZoomPoints(int percent, int fontSize) {
    if (fontSize < 1) fontSize = 10;
    const double p = fontSize * (percent - 100) / 100.0;
    // The cast cuts toward zero, so half a point is added away from zero first. At font size 10,
    // 75 percent is -2.5 and becomes -3, which ZoomPercent then reports as 70.
    const int points = static_cast<int>(p < 0 ? p - 0.5 : p + 0.5);
    return points < -10 ? -10 : points > 60 ? 60 : points;
}

int ZoomPercent(int points, int fontSize) {
    if (fontSize < 1) fontSize = 10;
    return (fontSize + points) * 100 / fontSize;
}

std::wstring ZoomText(int percent) { return std::to_wstring(percent) + L" %"; }

std::wstring PrintFieldValue(const std::wstring& name, const TPrintContext& ctx, bool& known) {
    known = true;
    if (EqualAsciiText(name, L"title")) return ctx.title;
    if (EqualAsciiText(name, L"page")) return std::to_wstring(ctx.page);
    if (EqualAsciiText(name, L"pages")) return std::to_wstring(ctx.pages);
    if (EqualAsciiText(name, L"date")) return ctx.date;
    if (EqualAsciiText(name, L"time")) return ctx.time;
    if (EqualAsciiText(name, L"datetime")) return ctx.date + L" " + ctx.time;
    const bool fileField = EqualAsciiText(name, L"FILENAME") || EqualAsciiText(name, L"FILEDIR");
    const bool connField = EqualAsciiText(name, L"DBINFO") || EqualAsciiText(name, L"SERVER") ||
                           EqualAsciiText(name, L"DBNAME") || EqualAsciiText(name, L"USERNAME");
    if (!fileField && !connField) {
        known = false;
        return {};
    }
    // Comes after the unknown-name test, so without a document these fields count as known and
    // print empty instead of staying as "#DBINFO#".
    if (!ctx.hasDocument) return {};
    if (fileField) {
        const size_t cut = ctx.fileName.find_last_of(L"\\/");
        if (EqualAsciiText(name, L"FILENAME"))
            return cut == std::wstring::npos ? ctx.fileName : ctx.fileName.substr(cut + 1);
        return cut == std::wstring::npos ? std::wstring() : ctx.fileName.substr(0, cut);
    }
    const std::wstring server = ctx.conn.Get(L"server"), db = ctx.conn.Get(L"database"),
                       user = ctx.conn.Get(L"username");
    if (EqualAsciiText(name, L"SERVER")) return server;
    if (EqualAsciiText(name, L"DBNAME")) return db;
    if (EqualAsciiText(name, L"USERNAME")) return user;
    if (server.empty() && db.empty()) return L"Not connected";
    return server + L"." + db + (user.empty() ? std::wstring() : L" - " + user);
}

// Values go straight to out and are not scanned again, so a "#" inside a title cannot start a
// field. An unpaired "#" ends the loop and is copied with the rest.
std::wstring ExpandPrintFields(const std::wstring& text, const TPrintContext& ctx) {
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find(L'#', i);
        if (open == std::wstring::npos) break;
        const size_t close = text.find(L'#', open + 1);
        if (close == std::wstring::npos) break;
        bool known = false;
        const std::wstring v = PrintFieldValue(text.substr(open + 1, close - open - 1), ctx, known);
        if (!known) {
            // Not a field: the first "#" stays, the second may open one.
            out.append(text, i, close - i);
            // Resuming at the second "#" lets it open a field: with page 3, "A # b #page#" becomes
            // "A # b 3". close is always beyond i, so the loop advances.
            i = close;
            continue;
        }
        out.append(text, i, open - i);
        out += v;
        i = close + 1;
    }
    out.append(text, i, std::wstring::npos);
    return out;
}

// Tabs are split before fields are filled, so a tab inside a value cannot move text to another
// part. A line without tabs is all left, and the right part keeps any further tabs.
TPrintLine LayPrintLine(const std::wstring& line, const TPrintContext& ctx) {
    TPrintLine l;
    std::wstring* parts[3] = {&l.left, &l.centre, &l.right};
    size_t b = 0;
    for (int k = 0; k < 3; ++k) {
        size_t e = k < 2 ? line.find(L'\t', b) : std::wstring::npos;
        if (e == std::wstring::npos) e = line.size();
        if (b <= line.size()) *parts[k] = ExpandPrintFields(line.substr(b, e - b), ctx);
        if (e >= line.size()) break;
        b = e + 1;
    }
    return l;
}

std::vector<std::wstring> DefaultPrintHeader() { return {L"\t\t#title#", L""}; }
std::vector<std::wstring> DefaultPrintFooter() { return {L" ", L"#datetime#\t\tPage #page#"}; }

std::string EditorWordExtras(int dbType) {
    std::string extra = "\"#$%@";
    const TDbType t = static_cast<TDbType>(dbType);
    // Kinds not tested here or below get just the five shared characters.
    if (t == dbSqlServer || t == dbSybASE || t == dbSybASA) extra += "[]";
    if (t == dbMySql) extra += '`';
    return extra;
}

std::wstring EngineHintText(const std::wstring& caption, int key) {
    std::wstring hint = caption;
    // Only one of the two characters is erased, and only at the first place: "Find && Replace"
    // becomes "Find & Replace".
    if (const std::size_t at = hint.find(L"&&"); at != std::wstring::npos) hint.erase(at, 1);
    if (key > 0) hint += L" (" + HotKeyToText(static_cast<std::uint16_t>(key)) + L")";
    return hint;
}

} // namespace qv
