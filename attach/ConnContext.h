// The host's connection as its editor pane shows it: the server and database (and for some
// hosts the user) read from the pane's caption, from the WPF add-in's connection string or from
// the MySQL Workbench add-in's connection text, and the step that writes them into the target's
// connection preference. Portable: the target manager supplies the window texts and the
// logged-on user through TDbContextSource.
#pragma once
#include <string>

namespace qv {

class TConnectPref;
class TConnectGrPref;

// The kind of host a context is read from (the target manager maps its target kinds onto it).
enum class TCtxHost : unsigned char { None, VsDevenv, VsSsms, VsOther, Wpf, MySqlWB };

struct THostDbContext {
    std::wstring srv, db, user, port;
    bool userFromCaption = false; // the host named the user: the authentication follows it
};

// Each parser answers false, leaving ctx as it was, when the text does not name a connection.
bool ParseDevenvCaption(const std::wstring& caption, THostDbContext& ctx);
bool ParseSsmsCaption(const std::wstring& caption, THostDbContext& ctx);
bool ParseWpfConnStr(const std::wstring& connStr, THostDbContext& ctx);
// The Workbench text gives at least the user; without it (user empty) only the database counts.
bool ParseWorkbenchText(const std::wstring& text, THostDbContext& ctx);

// A value read from a host that could take over a connection string: it names a driver, data
// source or file data source of its own ("Driver=", "DSN=", "FILEDSN=", "SAVEFILE=", blanks
// before "=" allowed, any case) or holds a control character. Such contexts are refused whole.
bool IsUnsafeConnValue(const std::wstring& value);

// The logged-on Windows user as the system names it ("DOMAIN\user"); known false when it cannot
// be read. A caption user is that user when it equals the whole name or, written without a
// domain, the part after "\" (ignoring case); an empty caption user or an unknown logon is too.
struct TWinUser {
    std::wstring name;
    bool known = false;
};
bool IsLoggedOnUser(const std::wstring& captionUser, const TWinUser& logon);

// What GetDbContext needs of the target and its windows.
class TDbContextSource {
public:
    virtual ~TDbContextSource() = default;
    virtual TCtxHost Host() const = 0;
    virtual bool IgnoreUICtx() const { return false; }
    // The caption window's text (at most 1024 characters), empty without one.
    virtual std::wstring CaptionText() { return {}; }
    // The WPF add-in's connection string (TWpfTextEdit::GetConnStr).
    virtual std::wstring WpfConnStr() { return {}; }
    // The Workbench add-in's text for the editor's connection; false without the add-in.
    virtual bool WorkbenchText(std::wstring& text) {
        (void)text;
        return false;
    }
    virtual TWinUser LoggedOnUser() { return {}; }
    // The stored connections, for the Workbench's password; nullptr when none are loaded.
    virtual const TConnectGrPref* StoredConns() { return nullptr; }
};

struct TDbContextResult {
    int change = 0;            // 0 nothing, 1 the database changed, 2 the server changed
    bool needPassword = false; // the user changed and no stored connection gave the password
};

// The whole routine: 0 (conn untouched) when nothing was found or it changes nothing; else
// conn holds the host's server and database (and user, authentication, driver text).
TDbContextResult GetDbContext(TDbContextSource& src, TConnectPref* conn, bool checkOnly);

// The comparison and write step on a context already read.
TDbContextResult ApplyDbContext(TCtxHost host, const THostDbContext& ctx, TConnectPref& conn, bool checkOnly,
                                const TWinUser& logon, const TConnectGrPref* stored);

// The document name from what the target knows, as GetDocumentName answers it: the source file
// name, else the document manager's (its display name when the file name starts with "~"),
// else the caption text when the caption window has a parent; cut after the first ".sql";
// only the file-name part unless fullPath.
struct TDocNameSource {
    std::wstring srcFileName;
    bool hasDocument = false;
    std::wstring docFileName, docDisplayName;
    bool captionHasParent = false;
    std::wstring captionText;
};
std::wstring DocumentName(const TDocNameSource& s, bool fullPath);

} // namespace qv
