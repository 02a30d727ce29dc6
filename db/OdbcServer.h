// The three ODBC handles the ODBC manager works through: the environment with its current
// connection (TOdbcServer), one connection (TOdbcSession: its own, or the host's adopted one,
// which is never disconnected or freed here) and one statement (TOdbcStmt). No locks here: the
// owning manager's lock serialises every call, as it does for the client they share.
#pragma once
#include "db/DbKinds.h"
#include "foundation/MyList.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace qv {

class TOdbcClient;
class TOdbcServer;

class TOdbcStmt;

class TOdbcSession : public TObject {
public:
    // With iSes the host's connection handle is adopted; without one a handle is allocated.
    TOdbcSession(TOdbcServer& srv, void* iSes);
    ~TOdbcSession() override; // SessionEnd; frees the handle unless it is the host's
    TOdbcSession(const TOdbcSession&) = delete;
    TOdbcSession& operator=(const TOdbcSession&) = delete;

    // Connects the own handle (nothing when connected already); raises the driver's error.
    void SessionBegin(const std::wstring& connStr);
    void SessionEnd(); // disconnects what SessionBegin connected
    int32_t GetAttr(int32_t attr);
    // A new statement on this session's handle, prepared with the text; raises the driver's error.
    std::unique_ptr<TOdbcStmt> Prepare(const std::u16string& text);

    TOdbcServer& srv;
    void* hSes = nullptr;
    bool is_conn = false;
    bool is_inter = false;
    uint32_t ODBC_ver = 0; // the driver manager's ODBC version, major << 16 + minor
};

// The sessions of one environment; it owns them: deleting one with isFree ends and frees it.
class TOdbcSessList : public TMyList {
public:
    TOdbcSession* GetItem(int idx) const { return static_cast<TOdbcSession*>(TMyList::GetItem(idx)); }
    void SetItem(int idx, TOdbcSession* value) { TMyList::SetItem(idx, value); }
    TOdbcSession* operator[](int idx) const { return GetItem(idx); }
};

class TOdbcServer {
public:
    // Allocates the environment and asks for ODBC 3; raises the driver manager's error.
    explicit TOdbcServer(TOdbcClient& client);
    ~TOdbcServer(); // the sessions first, then the environment
    TOdbcServer(const TOdbcServer&) = delete;
    TOdbcServer& operator=(const TOdbcServer&) = delete;

    // A session of its own, made and listed when there is none, connected anew (a current
    // adopted one is dropped first).
    void Connect(const std::wstring& connStr);
    // Adopts the host's connection handle: a current own session is dropped first; an adopted
    // one that is current takes the new handle, else a new adopted session is listed.
    void ConnectIntercepted(void* iSes);
    // Deletes the current session from the list, which ends and frees it (an adopted handle
    // stays the host's); none is current afterwards.
    void Disconnect();
    // A session, connected or adopted, whose driver does not call the connection dead.
    bool IsConnected();
    // The driver's (7) and the server's (18) version texts; empty without a session, never raises.
    std::wstring ClientVsn();
    std::wstring ServerVsn();

    TOdbcClient& client;
    void* hEnv = nullptr;
    TOdbcSessList sess;               // owns every session made here
    TOdbcSession* ses = nullptr;      // the current one, listed in sess, or none
    int timeLogin = 0, timeQuery = 0; // seconds + 1; 0 leaves the driver's default

private:
    std::wstring InfoText(uint16_t info);
};

class TOdbcStmt {
public:
    // A statement on the session's current handle, rows-fetched counter and no-scan set, with
    // the server's query time-out.
    explicit TOdbcStmt(TOdbcSession& session);
    ~TOdbcStmt();
    TOdbcStmt(const TOdbcStmt&) = delete;
    TOdbcStmt& operator=(const TOdbcStmt&) = delete;

    void Prepare(const std::u16string& text);
    // A wide-character value is copied first and rec points at the copy, so that the caller's
    // buffer may change before the execution.
    void Bind(TOdbcBindRec& rec);
    void Define(const TOdbcDefRec& rec);
    void Execute();
    int16_t ExecDirect(const std::u16string& text); // 100: a searched statement that touched no row
    // True at the end of the result (nRows then 0).
    bool Fetch(uint32_t& nRows);
    void Cancel();
    // Unbinds, resets the parameters and closes the cursor; the bound copies go.
    void Close();
    int64_t RowCount(); // -1 when the driver cannot tell

    TOdbcClient& client;
    TOdbcSession& ses;
    void* hStmt = nullptr;
    void* hSes = nullptr; // the connection handle it was made on
    intptr_t row_fetch = 0;
    intptr_t row_count = 0;
    std::deque<std::u16string> bindbuf; // a deque: bound pointers stay put while it grows
};

} // namespace qv
