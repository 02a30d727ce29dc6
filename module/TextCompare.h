// The side-by-side text compare as every feature reaches it: the source-control module installs
// its windows at its start (scs/win/FileDiffForm), so refactoring, the DDL view, the document
// manager and schema compare call one entry without knowing the floor it lives on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ITextCompare {
public:
    virtual ~ITextCompare() = default;
    // OrgText on the left ("Original"), NewText on the right ("Modified"), shown modally; true
    // when the user accepted the modified text with Ok.
    virtual bool ShowTextDiff(const std::wstring& newText, const std::wstring& orgText) = 0;
    // A window of its own comparing two files under their titles (blank lines at both ends left
    // out); the caller may delete the files once it returns.
    virtual void ShowFiles(const std::wstring& leftFile, const std::wstring& rightFile, const std::wstring& ltitle,
                           const std::wstring& rtitle) = 0;
    // "Compare Script Revisions": the editor window (0 for none) beside the revisions given as
    // "caption=file" lines, each side picked from them. A compare without that window (a
    // test's) shows nothing.
    virtual void ShowScriptRevisions(uintptr_t editorWnd, std::vector<std::wstring> revisions) {
        (void)editorWnd;
        (void)revisions;
    }
};

// The installed compare; nullptr while none is (a process without windows, a test).
ITextCompare* TextCompare();
// Installs one (nullptr removes it); the caller keeps it alive while it is installed.
void SetTextCompare(ITextCompare* compare);

} // namespace qv
