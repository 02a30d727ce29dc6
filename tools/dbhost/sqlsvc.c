/* Stand-in for MS Query Analyzer's "sqlsvc.dll": runs one call on a connection handle through
   odbc32's ordinal 132 (SQLGetConnectAttrW: five arguments, the connection handle first). */
#include <stdint.h>
#include <windows.h>

__declspec(dllimport) int16_t WINAPI QvOdbcOrd132(void* h, intptr_t attr, void* value, intptr_t len, void* outLen);
__declspec(dllexport) int16_t __cdecl SqlsvcRunCall(void* hdbc, void* value);

int16_t __cdecl SqlsvcRunCall(void* hdbc, void* value) {
    return QvOdbcOrd132(hdbc, 103 /* SQL_ATTR_LOGIN_TIMEOUT */, value, 0, NULL);
}
