// Window subclassing: an object replaces a window's procedure and sees every message of it.
// Several objects on one window form a chain kept in the window itself (property
// "Subclass.Last" + SubclassSuffix()), so any object can be found from the window handle and
// removed in any order. The unit keeps a copy of those properties for the windows that carry
// its procedure, updated with every change it makes, so a message costs no property round trip.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace qv {

// A blank, the day of the month as two digits, a blank and the local time as HHmmss, taken when
// the module was loaded: property names of two modules never meet. Each module of the process
// claims its suffix; one loaded in a second another module already claimed (the tabbed editor
// and the engine it loads at once) takes the next free second.
const std::wstring& SubclassSuffix();
// Claims the first free suffix from that second of the day on, for this process.
std::wstring ClaimSubclassSuffix(unsigned day, unsigned secondOfDay);

class TSubclass {
public:
    // Stores wnd and, with subclassNow, subclasses it at once. Descendants whose procedure needs
    // their own fields pass false and call SetSubclassed(true) at the end of their constructor.
    explicit TSubclass(HWND wnd, bool subclassNow = true);
    // Unlinks (descendants overriding SetSubclassed unlink in their own destructor).
    virtual ~TSubclass();
    TSubclass(const TSubclass&) = delete;
    TSubclass& operator=(const TSubclass&) = delete;

    // Default handling: passes the message on to the previous subclass, else the window's own
    // procedure. Exceptions are caught by SubclassWndProc (see excPass).
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The same passing-on, for descendants whose own override must be skipped.
    LRESULT WndProcPrev(UINT msg, WPARAM wParam, LPARAM lParam);
    // The window's own procedure (procReal of the first object of the chain).
    WNDPROC WndProcReal() const;

    // Window property name + SubclassSuffix() (empty name: "Subclass.Last") := data, or this.
    void AddSubclass(const std::wstring& name, void* data = nullptr);
    void DelSubclass(const std::wstring& name);

    // Makes this object the newest subclass of the window again: the head of the chain, and the
    // chain above a procedure that was set on the window after ours (a host that subclasses its
    // editor after we attached). Moving above a foreign procedure works once per window; false
    // when not linked or when the chain was moved before and another procedure came on top.
    bool MakeNewest();

    bool Subclassed() const noexcept { return isSub; }
    // Links into or out of the window's chain; setting the current value does nothing.
    virtual void SetSubclassed(bool value);

    HWND wnd;
    WNDPROC procReal = nullptr;
    TSubclass* subPrev = nullptr;
    TSubclass* subNext = nullptr;
    bool isSub = false;
    // An exception while this object handles a message reaches the caller of the window
    // procedure instead of being logged and swallowed.
    bool excPass = false;
};

using TSubProcObj = std::function<LRESULT(TSubclass* sub, UINT msg, WPARAM wPar, LPARAM lPar)>;

// Hands a window's messages to a function of an object that is not a TSubclass; the function
// decides whether to call sub->TSubclass::WndProc for the default handling.
class TSubProc : public TSubclass {
public:
    TSubProc(HWND wnd, TSubProcObj subProc);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    TSubProcObj subProc;
};

// The object in the window's property name + SubclassSuffix() ("Subclass.Last" when empty).
TSubclass* GetSubclass(HWND wnd, const std::wstring& name = {});
bool IsSubclassed(HWND wnd, const std::wstring& name = {});

// The procedure installed on every subclassed window, behind the boundary guard (foundation/
// Errors.h): a silent abort gives 0, anything else is logged as "SubclassWndProc(msg,wParam,
// lParam)" with a crash report and gives 0. A handling object with excPass gets its exceptions
// back, except the silent abort.
LRESULT CALLBACK SubclassWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The same guard and chain for a window whose chain MakeNewest moved above a foreign procedure;
// SubclassWndProc below that procedure then only passes messages through.
LRESULT CALLBACK SubclassTopWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Lookups of the windows that carry our procedure are answered from the unit's copy of their
// properties (on, the default) or always by the window itself (off: the bench compares the two).
void AnswerSubclassLookupsFromCopies(bool on);

// The module's finalisation: every window whose procedure is still ours gets its own procedure
// back and loses our properties; live objects are cut loose (their destruction does nothing
// more). Called when the module unloads; later subclassing works again.
void FinalizeSubclasses();

} // namespace qv
