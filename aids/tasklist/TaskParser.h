// Finds the task comments ("TODO:" and the other task markers) and the "[BOOKMARK:n]" marks in
// the comments of one SQL text, a file or an object's DDL, and writes them as the items of that
// source's element in the task store, keeping the first-seen time of every item a rescan finds
// unchanged.
#pragma once
#include <functional>
#include <string>

namespace qv {

// The lines of a text, one after the other.
class ISource {
public:
    virtual ~ISource() = default;
    // The next line, terminated (its line end replaced); nullptr at the end. A lone CR or LF
    // ends a line; CR LF is one line end, LF CR two.
    virtual const wchar_t* ReadLine() = 0;
};

class TTextSource : public ISource {
public:
    explicit TTextSource(std::wstring text) : FTxt(std::move(text)) {}
    const wchar_t* ReadLine() override;

protected:
    TTextSource() = default;
    std::wstring FTxt;
    size_t FPtr = 0;
};

// The whole file read at once: a byte-order mark decides the encoding, else the ANSI code page.
class TFileSource : public TTextSource {
public:
    // Throws ETaskStore when the file cannot be opened or read.
    explicit TFileSource(const std::wstring& fileName);
};

// Stops the parse at the next line when it answers true.
using TStopAsk = std::function<bool()>;

// Parses the whole source and writes its items under the store's lock, taken at the first item
// and held until the source is saved (a source without items never touches the store). kind 0
// is a file (section "files"), else the object's kind (section "objects"); stamp is the
// source's time as "yyyyMMdd HHmmss". True when an item was written and no stop came; any
// failure gives false (the items written so far are saved).
bool ParseTaskSource(ISource& source, const std::wstring& path, const std::wstring& stamp, int kind,
                     const std::wstring& dir, const TStopAsk& stopped = {});

} // namespace qv
