// A memo driven through the syntax memo; Scintilla only named in texts and comments, and one
// message sent with a marker that says why.
void Top(TSynMemo& m) { m.SetTopLine(0); } // not SCI_SETFIRSTVISIBLELINE
const wchar_t* kHelp = L"SCI_GETLENGTH is the memo's own business";
void Raw(HWND w) {
    ::SendMessageW(w, SCI_SETMODEVENTMASK, 0, 0); // seam-check: allow raw-scintilla — a host's stock control
}

// Commands named, and arithmetic with command values that is no offset.
unsigned Execute() { return cmdExecute; }
int Slots() { return int(cmdLast - cmdBase + 1); }
constexpr unsigned kAfter = cmdBase; // a base with no number added
unsigned Nth(const TItem& it) { return kFirstEngineCmd + it.tag; }
unsigned Old() { return cmdBase + 9; } // seam-check: allow command-offset — the stored value of an old options file

// An exception's text through its one home, and one decoded by hand with a reason.
void Log(const std::exception& e) { Trace(ExceptionText(e)); }
void Raw(const std::exception& e) {
    Trace(DecodeUtf8(e.what())); // seam-check: allow what-text — the text is ours, always UTF-8
}
