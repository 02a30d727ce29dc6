// The code-reuse light bulb beside the caret line of a target's editor and the reminder icon of
// an outdated code repository in its bottom-right corner, both shaped controls on the editor
// window that the target manager owns. Every typed character collects the words typed so far
// and starts the bulb's background search of the repository; suggestions that answer the
// current words make it blink, and a click shows them in the context search popup.
#pragma once
#include <windows.h>

#include <string>

#include <memory>

#include "aids/CodeReuse.h"
#include "aids/coderepo/RepoSearch.h"
#include "edit/EditCtrl.h"
#include "ui/win/NonRectControl.h"

namespace qv {

class TTargetManager;
class TRepoResultSink;
class TfrmContextSearch;

class TfrmContextSearch;

class TLightBulb final : public TNonRectControl {
public:
    // Hidden, unlit, no line; the editor window is its parent.
    explicit TLightBulb(HWND editor);
    ~TLightBulb() override;

    // Every character typed in the editor, before the completion manager sees it.
    void OnTrmKeyPress(TTargetManager& trm, wchar_t key);
    // Places the bulb beside its line or hides it (after scrolling).
    void UpdatePos();
    void Hide();
    // The suggestions of a finished search for matchText (moved out of list when taken);
    // refused (false) when they answer another key collection than the current one.
    bool TakeSuggestions(const std::wstring& matchText, TFoundList& list);
    void Click() override;

    TEditPos FPos;      // the caret position and line of the last key collection; line -1 none
    std::wstring FKeys; // the match expression of the last key collection
    int FKeyCount = 0;
    TFoundList FList; // suggestions held
    TBulbBlink FBlink;
    std::unique_ptr<TAIThread> FSearchThread;    // made on the first search
    std::unique_ptr<TfrmContextSearch> FResForm; // the popup while it is open

private:
    static void CALLBACK BlinkTick(HWND wnd, UINT, UINT_PTR, DWORD);
    void StartBlink();
    void StartSearch(TTargetManager& trm);
    bool timerOn_ = false;
    std::unique_ptr<TRepoResultSink> sink_;
    int resetHook_ = 0; // a repository reset stops and frees the search thread
};

// The reminder that the repository has not been refreshed for more than 30 days.
class TUpdateCodeRepoIcon final : public TNonRectControl {
public:
    explicit TUpdateCodeRepoIcon(HWND editor);
    // Pops the menu up at the pointer and carries out the choice.
    void Click() override;
    // The menu items' work by tag: 1 schedule an update, 2 update now (cmdUpdateCodeRepository to the
    // editor), 0 hide; each frees the icon through its target.
    void ReminderMenuClick(int tag);
    std::wstring hint;

    // Once per process and at most once a day across processes ("LastCheck" of the "CodeRepo"
    // section of the user's ini file): the icon on the target's editor when the repository file
    // is more than 30 days old, else nullptr. The caller keeps it as the target's ftsUpdInfo.
    static TUpdateCodeRepoIcon* CheckCodeRepo(TTargetManager& trm);
    // Lets the next CheckCodeRepo look again (tests only).
    static void ResetProcessCheck();

private:
    HWND tip_ = nullptr;
};

// The pictures of both: lit and unlit (magenta is transparent).
TPixmap LightBulbPicture(bool lit);

} // namespace qv
