// Stand-in for the Eclipse plug-in's side of the bridge: a "Static" child of a top-level
// window titled "QV.ECLIPSE.SHELL" that, on WM_CONTEXTMENU, reads the request record whose
// address is its property "QV.ECLIPSE.MSG" and answers it from its own text (lines joined by
// LF; positions are character offsets), for the editor windows it was told to drive. The
// record layout and the commands are the adapter's (edit/win/EditJava.h), written
// out again here as the plug-in knows them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace qv {

class TEclipseBridgeStandIn {
public:
    std::wstring text;
    int selStart = 0, selEnd = 0, topLine = 0, lineHeight = 16;
    std::set<HWND> editors;        // windows the plug-in drives
    std::vector<int> commands;     // every command received, in order
    std::vector<HWND> windowsSeen; // the record's window field during each request
    std::string lastPut;           // the ANSI bytes of the last put text

    // The host's documents, served when hostsDocuments is set: requests without a window, 100
    // count, 101 new, 102 open (the UTF-16 name, its length), and k * 65536 + position for a
    // document's operation k (1 activate, 2 handle, 3 saved, 4 save, 5 set text, 6 file name
    // into the caller's buffer of par2 characters, 7 close).
    struct TDoc {
        std::wstring file, text;
        bool saved = true;
        HWND handle = nullptr;
        int activated = 0, savedCalls = 0, closed = 0;
    };
    bool hostsDocuments = false;
    std::vector<TDoc> docs;
    int active = 0; // the 1-based position of the active document, 0 when none

    explicit TEclipseBridgeStandIn(HWND root);
    ~TEclipseBridgeStandIn();
    HWND Window() const { return wnd_; }
    // The record's window field as it is now (outside any request).
    HWND RecordWindowNow() const;

private:
    HWND wnd_ = nullptr;
    WNDPROC old_ = nullptr;
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp);
    void Serve(uint8_t* rec);
    void ServeDocument(void* rec);
    int LineCount() const;
    int LineStart(int line) const;
    int LineLen(int line) const;
    int LineOf(int pos) const;
};

} // namespace qv
