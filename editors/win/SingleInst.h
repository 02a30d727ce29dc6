// One running instance: a starting instance offers its arguments to the receiver window of a
// running one ("TecSingleInst_" + the component's name) as a global atom with message 1125 and
// ends when it answers 1; the running one hands the text to AcceptInstInfo and comes to the
// front. The receiver window exists while the component does and answers only while active.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/EditorRules.h"

namespace qv {

constexpr UINT WM_SI_INSTINFO = 1125;

class TecSingleInstance {
public:
    using TAccept = std::function<bool(const std::wstring& text)>;
    TecSingleInstance(std::wstring name, TsiSendParam send, TAccept accept);
    ~TecSingleInstance();
    TecSingleInstance(const TecSingleInstance&) = delete;
    TecSingleInstance& operator=(const TecSingleInstance&) = delete;

    // Creates the receiver window; when active first offers args to a running instance and
    // returns true when one accepted them (the caller ends).
    bool Loaded(bool active, const std::vector<std::wstring>& args);
    bool Active() const { return FActive; }
    void SetActive(bool on) { FActive = on; }
    HWND Receiver() const { return FWnd; }
    std::wstring ClassName() const { return L"TecSingleInst_" + FName; }
    // Offers args to every other receiver of the class; true when one answered 1.
    bool HandOver(const std::vector<std::wstring>& args) const;

    HWND mainWindow = nullptr; // brought to the front after an accepted text

private:
    std::wstring FName;
    TsiSendParam FSend;
    TAccept FAccept;
    bool FActive = false;
    HWND FWnd = nullptr;
    struct TReceiver; // the receiver window, on the small-window base
    std::unique_ptr<TReceiver> FReceiver;
    LRESULT Received(WPARAM atom);
    void BringToFront() const;
};

} // namespace qv
