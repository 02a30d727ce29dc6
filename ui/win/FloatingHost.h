// The small tool form that carries a floating pane, seen from the pane's side. The form stands
// on the forms layer and the panes on their own canvas types; the two meet only through this
// header: the form calls the pane through TFloatingPaneLink, the pane reaches the form through
// these functions.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TIniFile;
class TfmFloatingHost;

// The host application's window at which main-window docks attach (nil until known).
HWND& DockMainWnd();

// What the floating form asks of the pane it carries.
class TFloatingPaneLink {
public:
    virtual ~TFloatingPaneLink() = default;
    virtual HWND PanelWnd() const = 0;
    virtual void FloatMoved(const RECT& bounds) = 0; // every move or resize, saved at once
    virtual int PrevDockCode() const = 0;
    virtual void DockTo(int code) = 0;
    virtual bool CanDockAt(int code) = 0;
    virtual bool CanStayOnTopNow() = 0;
    virtual void StayOnTopToggled(bool onTop) = 0;
    virtual void FormGone() = 0; // the form is being destroyed
};

// A hidden form owned by owner (sizeable tool window, client 784 x 466, Tahoma), not yet shown.
TfmFloatingHost* NewFloatingHost(HWND owner);
HWND FloatingHostWnd(TfmFloatingHost* f);
void FloatingHostAttach(TfmFloatingHost* f, TFloatingPaneLink* link);
void FloatingHostSetCaption(TfmFloatingHost* f, const std::wstring& caption);
// Shown without taking activation from the host's window.
void FloatingHostShow(TfmFloatingHost* f);
void FloatingHostSetStayOnTop(TfmFloatingHost* f, bool onTop);
// Detaches the pane, hides the form and frees it once the current message is handled.
void FloatingHostRelease(TfmFloatingHost* f);
bool FloatingHostAlive(const TfmFloatingHost* f);
// Every floating form freed at once, not posted (the module unloads).
void FreeFloatingHosts();
// The panes of the live floating forms, newest form first.
std::vector<TFloatingPaneLink*> FloatingLinks();
// The bounds of the product's live forms other than except.
std::vector<RECT> ProductFormBounds(const TfmFloatingHost* except);
// Client 784 x 466 with the form's border, centred on the primary monitor's work area.
RECT FloatDesignedBounds();
// The per-user forms file; SetPaneFormsIniFileName points it elsewhere (empty: the default).
std::unique_ptr<TIniFile> OpenPaneFormsIni();
void SetPaneFormsIniFileName(const std::wstring& name);
// The standard input query box.
bool PaneInputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value);

} // namespace qv
