// The MySQL / MariaDB connection handle the MySQL manager works through: its own session, or
// the host program's live handle adopted (never closed here). The manager's lock serialises
// every call.
#pragma once
#include <memory>
#include <string>

struct st_mysql;

namespace qv {

class TMySqlClient;
class TMySqlServer;

class TMySqlSession {
public:
    // With iSes the host's handle is adopted; without one mysql_init makes a new one.
    TMySqlSession(TMySqlServer& srv, st_mysql* iSes);
    ~TMySqlSession(); // SessionEnd
    TMySqlSession(const TMySqlSession&) = delete;
    TMySqlSession& operator=(const TMySqlSession&) = delete;

    // UTF-8 texts; port 0 the client's default. Time-outs in seconds, 0 none. Raises the
    // client's error.
    void SessionBegin(const std::string& host, const std::string& user, const std::string& pswd, const std::string& db,
                      unsigned port, unsigned connectTimeout, unsigned commandTimeout);
    void SessionEnd(); // closes an own handle

    TMySqlServer& srv;
    bool is_conn = false;
    bool is_inter = false;
    st_mysql* mysql = nullptr;
};

class TMySqlServer {
public:
    explicit TMySqlServer(TMySqlClient& client) : client(client) {}
    ~TMySqlServer() { Disconnect(); }
    TMySqlServer(const TMySqlServer&) = delete;
    TMySqlServer& operator=(const TMySqlServer&) = delete;

    // A new session, connected, its texts in UTF-8 from then on (utf8mb4 where the server has it).
    void Connect(const std::string& host, const std::string& user, const std::string& pswd, const std::string& db,
                 unsigned port, unsigned connectTimeout, unsigned commandTimeout);
    // Adopts the host's handle when it answers a ping; false (and no session) otherwise. Nothing
    // is sent on it: the host's character sets stay.
    bool ConnectIntercepted(st_mysql* iSes);
    void Disconnect() noexcept; // frees the session
    st_mysql* Handle() const { return ses ? ses->mysql : nullptr; }
    // The server's version text; empty without a session, never raises.
    std::wstring ServerVsn();

    TMySqlClient& client;
    std::unique_ptr<TMySqlSession> ses;
};

} // namespace qv
