// Result texts of command-line tasks; the table is what users and result e-mails see.
#include "foundation/CmdErrors.h"

namespace qv {

namespace {
struct TCmdError {
    int code;
    const wchar_t* text;
};
const TCmdError kCmdErrors[] = {
    {1, L"Invalid format preference name"},
    {2, L"Invalid file"},
    {3, L"File can not be written"},
    {10, L"Application exception"},
    {11, L"Undefined task"},
    {12, L"Connection preferences not found"},
    {13, L"Cannot connect to database"},
    {20, L"SQL file is invalid"},
    {21, L"SQL file is empty"},
    {22, L"Sending result e-mail failed"},
    {24, L"The SQL script had errors"},
    {30, L"SCS project not found"},
    {31, L"Invalid code assistance name"},
    {40, L"Initialization of FTS code repository failed"},
    {50, L"Invalid name"},
    {51, L"Some tables could not be compared"},
    {60, L"Invalid add-on mask"},
    {61, L"Add-on registration failed"},
    {100, L"QuorvanePrefs.dll not found"},
    {101, L"Passwords are not accepted as command-line arguments; put them in a .qvc job file"},
    {102, L"The task is not part of this build"},
};
} // namespace

std::wstring GetCmdErrorText(int code) {
    const wchar_t* text = L"Unknown error";
    for (const TCmdError& e : kCmdErrors)
        if (e.code == code) text = e.text;
    return L"Error " + std::to_wstring(code) + L": " + text;
}

} // namespace qv
