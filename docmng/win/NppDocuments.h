// Notepad++'s buffers as the document manager's documents. Notepad++ shows every buffer in one
// editor window and switches its content with the tabs, so it is a single-editor host: the
// adapter answers IqvDocuments and IqvSingleEdit through the plug-in messages of its main window
// (buffer ids, paths, positions in its two views, activation, menu commands), and watches that
// window for the save commands (a never-saved buffer's revisions follow it to its new file),
// closing (everything saved into the index first) and caption changes (another buffer current).
#pragma once
#include <windows.h>

#include <memory>

#include "docmng/win/DocumentsIntf.h"
#include "foundation/win/Subclass.h"

namespace qv {

// The plug-in messages and menu commands used.
enum : UINT {
    nppmGetPosFromBufferId = 2081,
    nppmGetFullPathFromBufferId = 2082,
    nppmGetBufferIdFromPos = 2083,
    nppmGetCurrentBufferId = 2084,
    nppmActivateDoc = 2052,
    nppmMenuCommand = 2072,
    nppmDoOpen = 2101,
};
enum : UINT { nppFileNew = 41001, nppFileSave = 41006, nppFileSaveAll = 41007, nppFileSaveAs = 41008 };

// A buffer's file as the manager names it: a text that is no drive path ("new 1", a network path)
// gets "~" in front.
std::wstring NppDocFileName(const std::wstring& path);

class TNotepadPPDocumentManager final : public TSubclass {
public:
    // Subclasses the editor window and Notepad++'s main window (its top-level ancestor); with
    // createManager, makes the document manager over it and restores the tabs.
    explicit TNotepadPPDocumentManager(HWND editorWnd, bool createManager = true);
    ~TNotepadPPDocumentManager() override;
    HWND MainWnd() const;
    // The host's document list (a reference the caller releases).
    IUnknown* Documents();

private:
    class TMainWnd;
    std::unique_ptr<TMainWnd> mainWnd;
    IUnknown* docs_ = nullptr;
};

// The adapter of the process, nullptr when none.
TNotepadPPDocumentManager* NppDocumentManager();
void FreeNppDocumentManager();

} // namespace qv
