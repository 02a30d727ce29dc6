// A folder's entries with their attributes and local last-write times, as the file pass wants.
#include <windows.h>

#include "aids/tasklist/TaskScan.h"

namespace qv {

// Walks the folder with FindFirstFileW and adds one record per entry, stamped with its local
// last-write time as sortable text such as "20240305 090702". The pattern is appended as it
// stands, so folder must end with a backslash.
bool ListTaskFolder(const std::wstring& folder, std::vector<TTaskDirEntry>& out) {
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((folder + L"*.*").c_str(), &fd);
    // A pattern that matches nothing is an empty folder and gives true; another failure, such as a
    // missing path, gives false.
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        FILETIME local;
        SYSTEMTIME st{};
        ::FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local);
        ::FileTimeToSystemTime(&local, &st);
        wchar_t stamp[32];
        ::swprintf(stamp, 32, L"%04u%02u%02u %02u%02u%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                   st.wSecond);
        out.push_back({name, stamp, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0});
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return true;
}

} // namespace qv
