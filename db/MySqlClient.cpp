// MySQL client binding and type tables.
#include "db/MySqlClient.h"
#include "db/DbText.h"

namespace qv {

namespace {
constexpr intptr_t St = 0x100; // the handle is a statement handle
}

// data: failure test (0 zero/null, 1 equals 1, 2 non-zero, 3 low byte non-zero) | St.
const TApiDispatch TMySqlClient::table[] = {
    {0, L"TMySqlClient.Init", 0},
    {0, L"mysql_error", 0},
    {0, L"mysql_errno", 0},
    {0, L"mysql_init", 0},
    {1, L"mysql_real_connect", 0},
    {1, L"mysql_real_query", 2},
    {0, L"mysql_close", 0},
    {0, L"mysql_ping", 0},
    {0, L"mysql_get_client_version", 0},
    {0, L"mysql_get_server_info", 0},
    {0, L"mysql_get_server_version", 0},
    {0, L"mysql_free_result", 0},
    {0, L"mysql_thread_init", 0},
    {0, L"mysql_thread_end", 0},
    {0, L"mysql_stmt_error", 0},
    {0, L"mysql_stmt_errno", 0},
    {0, L"mysql_stmt_init", 0},
    {1, L"mysql_stmt_prepare", 2 | St},
    {1, L"mysql_stmt_execute", 2 | St},
    {1, L"mysql_stmt_free_result", 3 | St},
    {1, L"mysql_stmt_close", 3 | St},
    {1, L"mysql_stmt_bind_param", 3 | St},
    {1, L"mysql_stmt_bind_result", 3 | St},
    {1, L"mysql_stmt_fetch", 1 | St},
    {1, L"mysql_stmt_store_result", 2 | St},
    {1, L"mysql_stmt_result_metadata", 0 | St},
    {0, L"mysql_stmt_affected_rows", 0},
    {0, L"mysql_thread_id", 0},
    {0, L"mysql_kill", 0},
    {1, L"mysql_stmt_fetch_column", 3 | St},
    {0, L"mysql_store_result", 0},
    {0, L"mysql_next_result", 0},
    {0, L"mysql_affected_rows", 0},
    {0, L"mysql_num_rows", 0},
    {0, L"mysql_num_fields", 0},
    {0, L"mysql_fetch_row", 0},
    {0, L"mysql_fetch_lengths", 0},
    {0, L"mysql_query", 0},
    {0, L"mysql_fetch_field", 0},
    {0, L"mysql_warning_count", 0},
    {0, L"mysql_use_result", 0},
    {0, L"mysql_info", 0},
};
static_assert(sizeof(TMySqlClient::table) / sizeof(TApiDispatch) == TMySqlClient::tableLen + 1);
static_assert(sizeof(TMySqlClient::Procs) == sizeof(void*) * TMySqlClient::tableLen);

bool TMySqlClient::Init(const std::wstring& dllName) {
    if (hDll) return true;
    TDbClient::Init(dllName, table, tableLen, &my);
    mysql_options = reinterpret_cast<int(QV_MYSQL_API*)(M, int, const void*)>(Optional("mysql_options"));
    mysql_stmt_num_rows = reinterpret_cast<unsigned long long(QV_MYSQL_API*)(S)>(Optional("mysql_stmt_num_rows"));
    return true;
}

int TMySqlClient::CheckRes(int res) {
    if (raiseLvl < 0 || !disp) return res;
    bool failed;
    switch (disp->data & 0xFF) {
        case 0:
            failed = res == 0;
            break;
        case 1:
            failed = res == 1;
            break;
        case 2:
            failed = res != 0;
            break;
        default:
            failed = (res & 0xFF) != 0;
            break;
    }
    if (failed) throw EMySqlError(disp, *this, parm);
    return res;
}

EMySqlError::EMySqlError(const TApiDispatch* d, TMySqlClient& c, void* h) : EDbError(d, L"", 0) {
    if (!h) return;
    const char* m;
    if (!d || (d->data & St)) {
        auto s = static_cast<st_mysql_stmt*>(h);
        m = c.my.mysql_stmt_error(s);
        errCode = int(c.my.mysql_stmt_errno(s));
    } else {
        auto s = static_cast<st_mysql*>(h);
        m = c.my.mysql_error(s);
        errCode = int(c.my.mysql_errno(s));
    }
    // The session runs in UTF-8 (see the connect statements), so the texts are UTF-8 too.
    SetMessage(m ? DecodeUtf8(std::string(m)) : L"");
}

std::wstring MySqlTypeName(int type, bool isUnsigned, bool isBinary) {
    const wchar_t* n;
    switch (type) {
        case 0:
        case 246:
            n = L"DECIMAL";
            break;
        case 1:
            n = L"TINYINT";
            break;
        case 2:
            n = L"SMALLINT";
            break;
        case 3:
            n = L"INT";
            break;
        case 4:
            n = L"FLOAT";
            break;
        case 5:
            n = L"DOUBLE";
            break;
        case 6:
            n = L"NULL";
            break;
        case 7:
        case 17:
            n = L"TIMESTAMP";
            break;
        case 8:
            n = L"BIGINT";
            break;
        case 9:
            n = L"MEDIUMINT";
            break;
        case 10:
        case 14:
            n = L"DATE";
            break;
        case 11:
        case 19:
            n = L"TIME";
            break;
        case 12:
        case 18:
            n = L"DATETIME";
            break;
        case 13:
            n = L"YEAR";
            break;
        case 15:
            n = L"VARCHAR";
            break;
        case 16:
            n = L"BIT";
            break;
        case 247:
            n = L"ENUM";
            break;
        case 248:
            n = L"SET";
            break;
        case 249:
            n = isBinary ? L"TINYBLOB" : L"TINYTEXT";
            break;
        case 250:
            n = isBinary ? L"MEDIUMBLOB" : L"MEDIUMTEXT";
            break;
        case 251:
            n = isBinary ? L"LONGBLOB" : L"LONGTEXT";
            break;
        case 252:
            n = isBinary ? L"BLOB" : L"TEXT";
            break;
        case 253:
            n = isBinary ? L"VARBINARY" : L"VARCHAR";
            break;
        case 254:
            n = isBinary ? L"BINARY" : L"CHAR";
            break;
        default:
            n = L"<unknown>";
            break;
    }
    std::wstring s = n;
    if (isUnsigned && (type == 1 || type == 2 || type == 3 || type == 8 || type == 9)) s += L" UNSIGNED";
    return s;
}

int MySqlRawSize(int type, int length) {
    switch (type) {
        case 1:
            return 1;
        case 2:
        case 13:
            return 2;
        case 3:
        case 4:
        case 9:
            return 4;
        case 5:
        case 8:
            return 8;
        case 6:
            return 0;
        case 7:
        case 10:
        case 11:
        case 12:
        case 14:
        case 17:
        case 18:
        case 19:
            return 36;
        default:
            return length;
    }
}

int MySqlRawId(int type) { return (type >= 1 && type <= 14) || (type >= 17 && type <= 19) ? type : 254; }

std::wstring MySqlVersionText(unsigned long v) {
    return IntToW(long(v / 10000)) + L"." + IntToW(long((v % 10000) / 100)) + L"." + IntToW(long(v % 100));
}

unsigned long MySqlVersionOfText(std::wstring_view text) {
    // MariaDB 10 and later once answered "5.5.5-" first, for the replication of old servers.
    if (text.substr(0, 6) == L"5.5.5-" && text.size() > 6 && text[6] >= L'1' && text[6] <= L'9') text.remove_prefix(6);
    unsigned long parts[3] = {0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t from = i;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && parts[k] < 100000)
            parts[k] = parts[k] * 10 + unsigned(text[i++] - L'0');
        if (i == from || (k == 0 && parts[0] == 0)) return k == 0 ? 0 : parts[0] * 10000 + parts[1] * 100;
        if (k < 2 && (i >= text.size() || text[i] != L'.')) return parts[0] * 10000 + parts[1] * 100;
        ++i;
    }
    if (parts[1] > 99 || parts[2] > 99) return 0;
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

TMySqlBindLayout MySqlBindLayout(unsigned long v, TMySqlAbi abi) {
    switch (abi) {
        case TMySqlAbi::Win64:
            if (v < 50000) return {88, 0, 8, 16, 24, 28, 57, 59, 4};
            if (v < 50130) return {96, 0, 8, 16, 32, 36, 65, 67, 4};
            return {104, 0, 8, 16, 84, 64, 89, 91, 4};
        case TMySqlAbi::Win32:
            // The 5.1.30+ / Connector/C 3 header with 4-byte pointers: eight pointers, then
            // buffer_length, offset, length_value, flags, pack_length and buffer_type.
            return {64, 0, 4, 8, 52, 32, 57, 59, 4};
        case TMySqlAbi::Lp64:
            break;
    }
    // LP64 builds of the 5.1.30+ / Connector/C 3 header: unsigned long is 8 bytes, so the members
    // after buffer_length move by 12 bytes against the Windows layout.
    return {112, 0, 8, 16, 96, 64, 101, 103, 8};
}

bool MySqlBindLayoutKnown(unsigned long v, TMySqlAbi abi) { return abi != TMySqlAbi::Win32 || v >= 50130; }

TMySqlFieldLayout MySqlFieldLayout(TMySqlAbi abi) {
    const int ptr = abi == TMySqlAbi::Win32 ? 4 : 8;
    const int ulong = abi == TMySqlAbi::Lp64 ? 8 : 4;
    // name, org_name, table, org_table, db, catalog, def; length, max_length; seven name lengths.
    const int length = 7 * ptr, flags = length + 2 * ulong + 7 * 4;
    return {0, ptr, 2 * ptr, 3 * ptr, 4 * ptr, length, flags, flags + 4, flags + 8, flags + 12, ulong};
}

} // namespace qv
