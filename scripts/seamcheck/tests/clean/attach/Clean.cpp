// Near misses of every rule, and the exceptions a marker allows: nothing here is found.
#include "foundation/CommandTable.h"

// Catches that handle, report or rethrow, and one whose marker says why it swallows.
void Close(Client* c) {
    try {
        c->Close();
    } catch (...) {
        Log(L"close failed");
    }
    try {
        c->Free();
    } catch (...) {
        throw;
    }
    try {
        c->Drop();
    } catch (const EDbError& e) {
        ReportCaught(L"Drop", &e); // dropping a lost connection is only logged
    }
    try {
        c->Stop();
    } catch (...) {} // seam-check: allow empty-catch — a destructor's last stop
    const char* text = "catch (...) {}";
    /* catch (...) {} */
}

// Case: names that only contain the words, folds in comments and strings, letter tests
// without a fold, arithmetic with 32 away from letter tests.
wchar_t Mine(wchar_t c) { return ToLower(c) + AsciiUpper(c) + my_tolower(c) + obj.tolower(c); }
int Sort(void* a, void* b) { return CompareStringItems(a, b); } // our own sort compare
// towlower(c) would fold by the C locale, so it is not used here.
const wchar_t* kHelp = L"towupper, _wcsicmp and CharUpperW are not called";
bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
int Width(int n) { return n + 32; }
int Pad(int n) {
    if (n >= 'A') return n;
    return n - 32;
}
int Flags(int f) { return f | 0x20; }
int Hex(wchar_t c) { return c - L'a' + 10; }
wchar_t Fold(wchar_t c) { return wchar_t(towupper(c)); } // seam-check: allow case-fold — the host's own rule
char Sep = '\'';
const wchar_t* kQuote = L"it's 'a' + 'A'";
int Million = 1'000'000;
auto Raw = R"x(towlower("x") 60894 RegisterClassW() catch (...) {})x";

// Commands: numbers next to the range, inside other numbers and words, in strings and comments.
int Near() { return 60891 + 61086 + 160894 + 608940 + 0xEDDC + 60894.5 + x60894; }
const wchar_t* kKey = L"60894"; // the command 60894, named in a comment
unsigned Show() { return cmdShowAssistance; }
const unsigned kOld = 60903; // seam-check: allow command-number — the stored option value of old files

// Classes: our own registration and a control library's.
void Classes() {
    RegisterModuleClass(wc);
    Scintilla_RegisterClasses(inst);
    UnregisterClassW(L"x", inst);
    ::RegisterClassW(&wc); // seam-check: allow register-class: the class must outlive the module
}
