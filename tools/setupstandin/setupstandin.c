/* The stand-in for the product's setup program in the update check's tests: it writes its
   command line into the file QV_SETUP_MARK names (written to a temporary name and renamed, so a
   reader never sees half of it) and exits 0. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(void) {
    wchar_t mark[1024];
    if (!GetEnvironmentVariableW(L"QV_SETUP_MARK", mark, 1000)) return 2;
    wchar_t tmp[1040];
    swprintf(tmp, 1040, L"%ls.tmp", mark);
    FILE* f = _wfopen(tmp, L"wb");
    if (!f) return 3;
    const wchar_t* cmd = GetCommandLineW();
    char buf[4096];
    const int n = WideCharToMultiByte(CP_UTF8, 0, cmd, -1, buf, sizeof buf, NULL, NULL);
    if (n > 1) fwrite(buf, 1, (size_t)(n - 1), f);
    fclose(f);
    return MoveFileExW(tmp, mark, MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
