// The MySQL / MariaDB C client bound at run time: the connection, its handle and one statement
// run through the prepared-statement protocol or, when the server refuses that, as a plain
// query with a stored result. No client header is used: structure offsets are in MySqlBind.
#pragma once
#include "db/DbClient.h"

#include <string_view>
#include "db/DbKinds.h"

#include <string>

struct st_mysql;
struct st_mysql_stmt;
struct st_mysql_res;

// The client's entry points are __stdcall in a 32-bit Windows build (its header's STDCALL); on
// x86_64 there is one convention only.
#if defined(_WIN32) && !defined(_WIN64)
#define QV_MYSQL_API __stdcall
#else
#define QV_MYSQL_API
#endif

namespace qv {

class TMySqlClient : public TDbClient {
public:
    using M = st_mysql*;
    using S = st_mysql_stmt*;
    using R = st_mysql_res*;
    using ulong_t = unsigned long; // the client's own width: 4 bytes on Windows, 8 elsewhere
    struct Procs {
        const char*(QV_MYSQL_API* mysql_error)(M);
        unsigned(QV_MYSQL_API* mysql_errno)(M);
        M(QV_MYSQL_API* mysql_init)(M);
        M(QV_MYSQL_API* mysql_real_connect)
        (M, const char*, const char*, const char*, const char*, unsigned, const char*, ulong_t);
        int(QV_MYSQL_API* mysql_real_query)(M, const char*, ulong_t);
        void(QV_MYSQL_API* mysql_close)(M);
        int(QV_MYSQL_API* mysql_ping)(M);
        ulong_t(QV_MYSQL_API* mysql_get_client_version)();
        const char*(QV_MYSQL_API* mysql_get_server_info)(M);
        ulong_t(QV_MYSQL_API* mysql_get_server_version)(M);
        void(QV_MYSQL_API* mysql_free_result)(R);
        char(QV_MYSQL_API* mysql_thread_init)();
        void(QV_MYSQL_API* mysql_thread_end)();
        const char*(QV_MYSQL_API* mysql_stmt_error)(S);
        unsigned(QV_MYSQL_API* mysql_stmt_errno)(S);
        S(QV_MYSQL_API* mysql_stmt_init)(M);
        int(QV_MYSQL_API* mysql_stmt_prepare)(S, const char*, ulong_t);
        int(QV_MYSQL_API* mysql_stmt_execute)(S);
        char(QV_MYSQL_API* mysql_stmt_free_result)(S);
        char(QV_MYSQL_API* mysql_stmt_close)(S);
        char(QV_MYSQL_API* mysql_stmt_bind_param)(S, void*);
        char(QV_MYSQL_API* mysql_stmt_bind_result)(S, void*);
        int(QV_MYSQL_API* mysql_stmt_fetch)(S);
        int(QV_MYSQL_API* mysql_stmt_store_result)(S);
        R(QV_MYSQL_API* mysql_stmt_result_metadata)(S);
        unsigned long long(QV_MYSQL_API* mysql_stmt_affected_rows)(S);
        ulong_t(QV_MYSQL_API* mysql_thread_id)(M);
        int(QV_MYSQL_API* mysql_kill)(M, ulong_t);
        int(QV_MYSQL_API* mysql_stmt_fetch_column)(S, void*, unsigned, ulong_t);
        R(QV_MYSQL_API* mysql_store_result)(M);
        int(QV_MYSQL_API* mysql_next_result)(M);
        unsigned long long(QV_MYSQL_API* mysql_affected_rows)(M);
        unsigned long long(QV_MYSQL_API* mysql_num_rows)(R);
        unsigned(QV_MYSQL_API* mysql_num_fields)(R);
        char**(QV_MYSQL_API* mysql_fetch_row)(R);
        ulong_t*(QV_MYSQL_API* mysql_fetch_lengths)(R);
        int(QV_MYSQL_API* mysql_query)(M, const char*);
        void*(QV_MYSQL_API* mysql_fetch_field)(R);
        unsigned(QV_MYSQL_API* mysql_warning_count)(M);
        R(QV_MYSQL_API* mysql_use_result)(M);
        const char*(QV_MYSQL_API* mysql_info)(M);
    } my{};
    static const TApiDispatch table[];
    static constexpr int tableLen = 41;
    bool Init(const std::wstring& dllName);
    int CheckRes(int res) override;
    // Options set between mysql_init and the connect (every client library has it).
    int(QV_MYSQL_API* mysql_options)(M, int, const void*) = nullptr;
    // The rows a prepared statement's stored result holds (older libraries may lack it).
    unsigned long long(QV_MYSQL_API* mysql_stmt_num_rows)(S) = nullptr;
    enum : int { optConnectTimeout = 0, optReadTimeout = 11, optWriteTimeout = 12 };
    // Rows of the checked calls in table.
    enum : int {
        rowConnect = 4,
        rowRealQuery = 5,
        rowStmtInit = 16,
        rowPrepare = 17,
        rowExecute = 18,
        rowBindParam = 21,
        rowBindResult = 22,
        rowFetch = 23,
        rowStore = 24,
        rowMeta = 25,
        rowFetchColumn = 29,
        rowFetchRow = 35
    };
    // The checked calls, through their table rows.
    template <class Rt, class... P, class... A>
    Rt Chk(int row, Rt(QV_MYSQL_API* fn)(P...), A&&... a) {
        return Call(table[row], fn, std::forward<A>(a)...);
    }
    // The check needs the whole result for the handle-returning calls.
    void* lastPtrRes = nullptr;
};

class EMySqlError : public EDbError {
public:
    EMySqlError(const TApiDispatch* disp, TMySqlClient& client, void* handle);
};

// Field type names, fetched sizes and fetch types.
std::wstring MySqlTypeName(int type, bool isUnsigned, bool isBinary);
int MySqlRawSize(int type, int length);
int MySqlRawId(int type);
std::wstring MySqlVersionText(unsigned long v); // 50730 -> 5.7.30
// The number of a server's version text as mysql_get_server_version gives it ("10.11.6-MariaDB",
// a driver's "10.11.000006", the old "5.5.5-10.3.39-MariaDB" -> 100306 ...); 0 when it has none.
unsigned long MySqlVersionOfText(std::wstring_view text);

// The client library's binary interface: where its structures' members lie depends on the width
// of pointers and of unsigned long (4 bytes on Windows, 8 on 64-bit Linux).
enum class TMySqlAbi { Win64, Win32, Lp64 };
#if defined(_WIN64)
constexpr TMySqlAbi kMySqlAbi = TMySqlAbi::Win64;
#elif defined(_WIN32)
constexpr TMySqlAbi kMySqlAbi = TMySqlAbi::Win32;
#else
constexpr TMySqlAbi kMySqlAbi = TMySqlAbi::Lp64;
#endif

// MYSQL_BIND member offsets of one client build. A 32-bit client is known in the layout of 5.1.30
// and later (MariaDB Connector/C's) only: MySqlBindLayoutKnown says whether a version has one.
struct TMySqlBindLayout {
    int size, length, is_null, buffer, buffer_type, buffer_length, is_unsigned, is_null_value;
    int lengthWidth; // bytes of buffer_length and of the value length points at
};
TMySqlBindLayout MySqlBindLayout(unsigned long clientVersion, TMySqlAbi abi);
bool MySqlBindLayoutKnown(unsigned long clientVersion, TMySqlAbi abi);

// MYSQL_FIELD member offsets: the five name pointers, then length, then flags, decimals,
// charsetnr and type (after max_length and the seven name lengths).
struct TMySqlFieldLayout {
    int name, org_name, table, org_table, db, length, flags, decimals, charsetnr, type;
    int lengthWidth; // bytes of length (unsigned long)
};
TMySqlFieldLayout MySqlFieldLayout(TMySqlAbi abi);

} // namespace qv
