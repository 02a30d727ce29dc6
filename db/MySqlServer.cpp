// MySQL / MariaDB connection handles.
#include "db/MySqlServer.h"
#include "db/MySqlClient.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {
constexpr int rowConnect = 4;
} // namespace

TMySqlSession::TMySqlSession(TMySqlServer& s, st_mysql* iSes) : srv(s), is_inter(iSes != nullptr), mysql(iSes) {
    if (!mysql) mysql = srv.client.my.mysql_init(nullptr);
    if (!mysql) throw EMySqlError(&TMySqlClient::table[rowConnect], srv.client, nullptr);
}

TMySqlSession::~TMySqlSession() { SessionEnd(); }

void TMySqlSession::SessionBegin(const std::string& host, const std::string& user, const std::string& pswd,
                                 const std::string& db, unsigned port, unsigned connectTimeout,
                                 unsigned commandTimeout) {
    TMySqlClient& c = srv.client;
    if (c.mysql_options) {
        // The client library waits for the server without a limit otherwise: one that stops
        // answering would hold the caller for good. A read or write that outlasts the command
        // time-out ends the session with the lost connection's error.
        if (connectTimeout > 0) c.mysql_options(mysql, TMySqlClient::optConnectTimeout, &connectTimeout);
        if (commandTimeout > 0) {
            c.mysql_options(mysql, TMySqlClient::optReadTimeout, &commandTimeout);
            c.mysql_options(mysql, TMySqlClient::optWriteTimeout, &commandTimeout);
        }
    }
    if (!c.my.mysql_real_connect(mysql, host.c_str(), user.c_str(), pswd.c_str(), db.empty() ? nullptr : db.c_str(),
                                 port, nullptr, 0))
        throw EMySqlError(&TMySqlClient::table[rowConnect], c, mysql);
    is_conn = true;
}

void TMySqlSession::SessionEnd() {
    if (mysql && !is_inter) srv.client.my.mysql_close(mysql);
    mysql = nullptr;
    is_conn = false;
}

void TMySqlServer::Connect(const std::string& host, const std::string& user, const std::string& pswd,
                           const std::string& db, unsigned port, unsigned connectTimeout, unsigned commandTimeout) {
    Disconnect();
    ses = std::make_unique<TMySqlSession>(*this, nullptr);
    ses->SessionBegin(host, user, pswd, db, port, connectTimeout, commandTimeout);
    auto& my = client.my;
    // utf8mb4 where the server has it (5.5.3 on), so text outside the BMP survives.
    const char* cs = my.mysql_get_server_version(ses->mysql) >= 50503 ? "utf8mb4" : "utf8";
    for (const char* var : {"character_set_results", "character_set_client", "character_set_connection"})
        my.mysql_query(ses->mysql, (std::string("SET ") + var + " = " + cs).c_str());
}

bool TMySqlServer::ConnectIntercepted(st_mysql* iSes) {
    Disconnect();
    if (!iSes || client.my.mysql_ping(iSes) != 0) return false;
    ses = std::make_unique<TMySqlSession>(*this, iSes);
    ses->is_conn = true;
    return true;
}

void TMySqlServer::Disconnect() noexcept { ses.reset(); }

std::wstring TMySqlServer::ServerVsn() {
    const char* s = Handle() ? client.my.mysql_get_server_info(Handle()) : nullptr;
    return s ? DecodeUtf8(std::string(s)) : L"";
}

} // namespace qv
