/* Stand-in for MS Query Analyzer's "sqlqry.dll": the two calls the SQL Server manager makes.
   Asking whether an editor's connection is dead runs a call on that connection through
   "sqlsvc.dll" (whose odbc32 import the manager intercepts); restoring it brings a dropped one
   back when the test allows. Editors are known by their window's parent. */
#include <stdint.h>
#include <windows.h>

__declspec(dllimport) int16_t __cdecl SqlsvcRunCall(void* hdbc, void* value);

/* state: 0 dead for good, 1 alive, 2 dead until restored */
static HWND gParent;
static void* gDbc;
static int gState;
static int gDeadCalls, gConnectCalls;

__declspec(dllexport) void __cdecl SqlqrySetEditor(HWND parent, void* hdbc, int state) {
    gParent = parent;
    gDbc = hdbc;
    gState = state;
    gDeadCalls = gConnectCalls = 0;
}
__declspec(dllexport) int __cdecl SqlqryCalls(int which) { return which ? gConnectCalls : gDeadCalls; }

__declspec(dllexport) BOOL WINAPI QW_IsConnectionDead(HWND parent, int flag) {
    uint32_t v = 0;
    (void)flag;
    ++gDeadCalls;
    if (parent != gParent || gState != 1) return TRUE;
    SqlsvcRunCall(gDbc, &v);
    return FALSE;
}

__declspec(dllexport) BOOL WINAPI QW_Connect(HWND parent, int a, int b) {
    ++gConnectCalls;
    if (parent == gParent && a == 1 && b == 1 && gState == 2) gState = 1;
    return TRUE;
}
