// The tabbed editor's keyboard macros: each a list of the memo's recorded editing messages
// (message number, its wParam and, for the messages that carry one, a UTF-8 text), and their
// ".mcs" file (XML in UTF-8, only named macros are kept):
//
//   <macros>
//     <macro name=".."> <step msg="2170" wparam="0" text="a"/> ... </macro>
//   </macros>
//
// Reading fails with EMacroFile on a file that is not such a document; a step without "msg"
// is left out. A message outside the memo's own editing range (2000 to 2999) is never read or
// played, so a file cannot make the editor send arbitrary window messages.
#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

struct TMacroStep {
    unsigned msg = 0;
    unsigned long long wParam = 0;
    std::string text; // UTF-8; only for the messages that carry a text
    bool hasText = false;
    bool operator==(const TMacroStep&) const = default;
};

struct TMacro {
    std::wstring name; // empty: not kept in the file
    std::vector<TMacroStep> steps;
    bool operator==(const TMacro&) const = default;
};

class EMacroFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr unsigned kFirstMacroMessage = 2000, kLastMacroMessage = 2999;
inline bool IsMacroMessage(unsigned msg) { return msg >= kFirstMacroMessage && msg <= kLastMacroMessage; }

std::vector<TMacro> ParseMacros(const std::string& xml);
std::string MacrosText(const std::vector<TMacro>& macros);
// The file's macros; a missing file gives none.
std::vector<TMacro> LoadMacroFile(const std::wstring& fileName);
// Writes the named macros, replacing the file whole.
void SaveMacroFile(const std::vector<TMacro>& macros, const std::wstring& fileName);

// The macro editor's edits of the named macros. A name is taken without its outer blanks; it
// must not be empty nor the name of another macro (ignoring case), since Play lists them by
// name. Each returns the reason it refused (and changes nothing), empty when it was done.
std::wstring MacroNameError(const std::vector<TMacro>& macros, const std::wstring& name, std::size_t self);
// Keeps the last recorded macro under name, appended at the end; an empty recording is refused.
std::wstring AddNamedMacro(std::vector<TMacro>& macros, const TMacro& last, const std::wstring& name);
std::wstring RenameMacro(std::vector<TMacro>& macros, std::size_t index, const std::wstring& name);
// Moves the macro at index by delta places (-1 up, 1 down); false at either end.
bool MoveMacro(std::vector<TMacro>& macros, std::size_t index, int delta);

} // namespace qv
