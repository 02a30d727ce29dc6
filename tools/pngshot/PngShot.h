// Helpers of the render tools and the tests that leave pictures to look at: what a device
// context, the screen or a window shows as an uncompressed PNG file, the message pump that lets
// windows paint meanwhile, the capture of a modal window while its loop runs, and moving the
// pointer for the tests that need it in a known place.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {

// A build-tree path as the build gives it (a Unix path under Wine) in Windows form ("Z:\\...").
std::wstring WinPath(const char* unixPath);

bool SavePng(const std::wstring& path, HDC dc, int w, int h);
// The w x h pixels of dc from (x0, y0).
bool SavePng(const std::wstring& path, HDC dc, int x0, int y0, int w, int h);
// The screen rectangle r as a PNG file.
bool SaveScreenPng(const std::wstring& path, const RECT& r);
// A window as the screen shows it, frame included.
bool SaveWindowPng(const std::wstring& path, HWND wnd);
// A window as it paints itself through PrintWindow (whatever covers it on the screen).
bool PrintWindowPng(const std::wstring& path, HWND wnd);
// Dispatches the thread's messages for ms milliseconds. Only where a test shows that nothing
// happens within a time: a wait for something to happen is PumpUntil.
void PumpMessages(DWORD ms);
// Dispatches what is queued now, in `rounds` passes 10 ms apart, so the messages the first
// ones post flow too. For a test that only lets its windows catch up, with nothing to wait for.
void PumpQueued(int rounds = 3);
// Dispatches the thread's messages until done() holds; false when it still does not after
// limitMs (times TestWaitScale()). Tests wait with it for a paint, a timer's work or a window's state.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 10000);
// How many times longer a test waits for something to happen: 1, or the whole number in
// QV_TEST_WAIT_SCALE (the test command sets it where 32-bit programs run under emulation,
// which starts a process in about a minute and runs it several times slower).
DWORD TestWaitScale();
// The screen's pixel at the client point x, y of w (w nullptr: at the screen point x, y): what
// the user sees there, whichever window painted it.
COLORREF ScreenPixel(HWND w, int x, int y);
// The 16 x 16 pixels, row by row, of what paint draws on a white memory bitmap (pictures of
// image lists and drawn icons, compared pixel for pixel).
std::vector<COLORREF> PaintedPixels(const std::function<void(HDC dc, const RECT& r)>& paint);
// A window's client area as it paints itself through PrintWindow now, read pixel by pixel
// (what the window draws, without waiting for the screen to show it).
class TPrintedClient {
public:
    explicit TPrintedClient(HWND w);
    ~TPrintedClient();
    TPrintedClient(const TPrintedClient&) = delete;
    TPrintedClient& operator=(const TPrintedClient&) = delete;
    COLORREF Pixel(int x, int y) const { return ::GetPixel(dc_, x, y); }

private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
};
// Moves the pointer to the screen point p and pumps until the system reports it there a few
// times in a row: under a virtual desktop the pointer's own motion events may still arrive
// after the move and put the old position back. False when it never stayed (about 2 s).
bool MovePointerTo(POINT p);

// Runs show (which opens a modal window and returns when it closes) and, every 300 ms while it
// runs, asks find for the window. Once it is visible: prepare, when given, runs once and the
// capture waits for the next tick (so what it changed is painted); then the window is saved as
// the screen shows it (frame included) and close ends its loop. Returns 0 when the picture was
// written, 1 otherwise (the window never showed, or the file could not be written).
int ModalShot(const std::wstring& path, std::function<HWND()> find, std::function<void(HWND)> prepare,
              std::function<void(HWND)> close, const std::function<void()>& show);

// Runs open (which shows a popup menu and returns when it closes) and, every 300 ms while the
// menu shows, posts the next of keys to it (VK_UP, VK_RIGHT ...); after the last key the screen
// over owner's top window and every open menu is saved and the menu closed. Returns how many
// menus were open for the picture (0: none showed, or the file could not be written).
int MenuShot(const std::wstring& path, HWND owner, std::vector<WPARAM> keys, const std::function<void()>& open);

} // namespace qv
