// Samples of a memo driven past the syntax memo: each marked line must be found.
#include <windows.h>
#include "Scintilla.h"        // expect: raw-scintilla
#include <scintilla/ILexer.h> // expect: raw-scintilla

int Length(HWND memo) { return int(::SendMessageW(memo, SCI_GETLENGTH, 0, 0)); } // expect: raw-scintilla
void Top(HWND memo) {
    ::SendMessageW(memo, SCI_SETFIRSTVISIBLELINE, 0, 0); // expect: raw-scintilla
}
