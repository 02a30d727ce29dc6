// The comment walk of the task parser and the items it writes.
#include "aids/tasklist/TaskParser.h"

#include <memory>
#include <vector>

#include "aids/tasklist/TaskStore.h"
#include "db/sql/SqlScan.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextRules.h"

namespace qv {

const wchar_t* TTextSource::ReadLine() {
    if (FPtr >= FTxt.size()) return nullptr;
    const size_t start = FPtr;
    size_t e = FTxt.find_first_of(L"\r\n", FPtr);
    if (e == std::wstring::npos) {
        FPtr = FTxt.size();
        return FTxt.c_str() + start; // the string's own terminator ends the last line
    }
    const wchar_t c = FTxt[e];
    FTxt[e] = 0;
    FPtr = e + 1;
    if (c == L'\r' && FPtr < FTxt.size() && FTxt[FPtr] == L'\n') ++FPtr;
    return FTxt.c_str() + start;
}

TFileSource::TFileSource(const std::wstring& fileName) {
    if (!LoadFileText(fileName, FTxt)) throw ETaskStore("The file \"" + XmlUtf8(fileName) + "\" cannot be read.");
}

namespace {

constexpr size_t kMaxItemText = 50;

bool LineEnd(wchar_t c) { return c == 0 || c == L'\r' || c == L'\n'; }

// The parse of one source. States: 0 code, 1 a "--" comment, 2 a "/*" comment, 3 a string
// literal or quoted name begun on an earlier line. The source's database kind is not known:
// literals and names end by the standard rules of the scanner core.
struct TTaskParse {
    ISource& src;
    const std::wstring& path;
    const std::wstring& stamp;
    int kind;
    const std::wstring& dir;
    const TStopAsk& stopped;

    int state = 0, lineNo = 0, counter = 1;
    const wchar_t* line = nullptr;
    const wchar_t* cur = nullptr;
    const wchar_t* eol = nullptr; // the current line's terminator
    bool lineChanged = false;     // a bookmark took its text from a later line
    wchar_t openQuote = 0;        // state 3: the quote that opened it

    std::unique_ptr<TTaskStore> store;
    pugi::xml_node elem;
    struct TOld {
        std::wstring txt, time;
        int type, num;
    };
    std::vector<TOld> old;

    bool ReadNextLine() {
        if (stopped && stopped()) return false;
        const wchar_t* l = src.ReadLine();
        if (!l) return false;
        ++lineNo;
        line = cur = l;
        eol = l + std::char_traits<wchar_t>::length(l);
        if (state == 1) state = 0;
        return true;
    }

    void FindElement() {
        store = std::make_unique<TTaskStore>(TTaskStore::tmWrite, dir);
        pugi::xml_node section = store->Section(kind == 0 ? "files" : "objects");
        for (pugi::xml_node c = section.first_child(); c; c = c.next_sibling()) {
            if (!EqualIdentText(AttrText(c, "path"), path)) continue;
            elem = c;
            for (pugi::xml_node it = c.child("item"); it; it = it.next_sibling("item"))
                if (it.attribute("time"))
                    old.push_back({XmlText(it.child_value()), AttrText(it, "time"), it.attribute("type").as_int(),
                                   it.attribute("num").as_int()});
            while (pugi::xml_node k = c.first_child()) c.remove_child(k);
            break;
        }
        if (!elem) {
            elem = section.append_child(kind == 0 ? "file" : "object");
            elem.append_attribute("path") = XmlUtf8(path).c_str();
        }
        (elem.attribute("type") ? elem.attribute("type") : elem.append_attribute("type")) =
            std::to_string(kind).c_str();
        (elem.attribute("time") ? elem.attribute("time") : elem.append_attribute("time")) = XmlUtf8(stamp).c_str();
    }

    // One item at cur (the marker's last character, or "]"); true when a bookmark looking for
    // its text reached the end of the source.
    bool WriteTaskItem(int type, int num, int pos) {
        if (!elem) FindElement();
        pugi::xml_node item = elem.append_child("item");
        item.append_attribute("type") = type;
        item.append_attribute("line") = lineNo;
        item.append_attribute("pos") = pos;
        item.append_attribute("num") = num;
        item.append_attribute("time") = XmlUtf8(stamp).c_str();
        std::wstring txt;
        bool atEnd = false;
        const wchar_t* p = cur + 1;
        while (txt.size() < kMaxItemText) {
            if (LineEnd(*p)) {
                if (type != 0 || !txt.empty()) break;
                if (!ReadNextLine()) {
                    atEnd = true;
                    break;
                }
                lineChanged = true;
                p = line;
                continue;
            }
            if (*p == L'\t' || *p == L' ') {
                if (!txt.empty() && txt.back() != L' ') txt += L' ';
            } else if (*p == L'*' && p[1] == L'/' && state == 2) {
                break;
            } else {
                txt += *p;
            }
            ++p;
        }
        item.text() = XmlUtf8(txt).c_str();
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it->txt == txt && it->type == type && it->num == num) {
                item.attribute("time") = XmlUtf8(it->time).c_str();
                old.erase(it);
                break;
            }
        return atEnd;
    }

    // From the quote at from (state 0), or from the line's start (state 3): past the end of the
    // literal or quoted name, as the scanner core finds it; one still open at the line's end
    // goes on at the next line (state 3). Only its quote is carried: a line end inside one
    // decides nothing of how it ends.
    void SkipQuoted(const wchar_t* from) {
        std::wstring buf;
        if (state == 3) buf = {openQuote, L'\n'};
        const size_t lead = buf.size();
        buf.append(from, eol);
        buf += L'\x01'; // after the line: taken in only by a construct still open
        const wchar_t* const end = buf.data() + buf.size();
        const wchar_t* after = end;
        SqlSpanAt(buf.data(), end, 0, 0, &after);
        if (after == end) {
            openQuote = buf[0];
            state = 3;
            cur = eol;
            return;
        }
        state = 0;
        cur = from + (after - buf.data() - std::ptrdiff_t(lead));
    }

    std::wstring_view Here() const { return std::wstring_view(cur, size_t(eol - cur)); }

    // The marker index (0-3) that begins at cur after a separator, -1 when none.
    int MarkerAt() const {
        if (cur > line && !SqlIsSepStd(cur[-1])) return -1;
        for (int m = 0; m < 4; ++m)
            if (StartsAsciiText(Here(), TaskMarkers[m])) return m;
        return -1;
    }

    void Run() {
        while (ReadNextLine()) {
            if (state == 3) SkipQuoted(line);
            while (!LineEnd(*cur)) {
                const wchar_t c = *cur;
                if ((c == L'\'' || c == L'"') && state == 0) {
                    SkipQuoted(cur);
                    continue;
                }
                if (c == L'*' && cur[1] == L'/' && state == 2) {
                    state = 0;
                    ++cur;
                } else if (c == L'-' && cur[1] == L'-' && state == 0) {
                    state = 1;
                    ++cur;
                } else if (c == L'/' && cur[1] == L'*' && state != 2) {
                    state = 2;
                    ++cur;
                } else if (state != 0 && c == L'[' && StartsAsciiText(Here(), L"[BOOKMARK")) {
                    const int pos = int(cur - line);
                    const wchar_t* p = cur + 9;
                    if (*p == L':') ++p;
                    int num = -1;
                    if (*p >= L'0' && *p <= L'9') {
                        num = 0;
                        while (num <= 255 && *p >= L'0' && *p <= L'9') num = num * 10 + (*p++ - L'0');
                    }
                    if (*p == L']') {
                        cur = p;
                        lineChanged = false;
                        if (WriteTaskItem(0, num, pos)) return;
                        if (lineChanged) continue; // go on at the first character of the new line
                    } else {
                        cur = p - 1; // the character reached is examined again
                    }
                } else if (state != 0) {
                    const int m = MarkerAt();
                    if (m >= 0) {
                        const int pos = int(cur - line);
                        cur += std::char_traits<wchar_t>::length(TaskMarkers[m]) - 1;
                        if (WriteTaskItem(m + 1, counter, pos)) return;
                        ++counter;
                    }
                }
                ++cur;
            }
        }
    }
};

} // namespace

bool ParseTaskSource(ISource& source, const std::wstring& path, const std::wstring& stamp, int kind,
                     const std::wstring& dir, const TStopAsk& stopped) {
    TTaskParse p{source, path, stamp, kind, dir, stopped};
    bool ok = GuardBoundary([&] { return L"ParseTaskSource(" + path + L")"; }, [&] { p.Run(); });
    p.old.clear();
    if (p.store)
        ok = GuardBoundary([&] { return L"ParseTaskSource(" + path + L"): save"; }, [&] { p.store->Save(); }) && ok;
    return ok && bool(p.elem) && !(stopped && stopped());
}

} // namespace qv
