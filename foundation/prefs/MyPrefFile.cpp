/*
 * Keeps options as a list of named byte strings in which an entry may own a further list, its
 * section, and converts that tree to and from a text form and an XML form. Setters encode a value
 * and store it through PutPref; getters find it through FindPref and decode it, as UTF-8 or ANSI
 * depending on isUtf8. Sections stay flat in the top list: nesting is carried by number suffixes
 * in the headers, such as "[Name.2.1]", which the XML form turns into nested elements and back.
 * The file extension picks the form, and saving goes through a lock shared by all writers that use
 * it.
 */
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/FsPath.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"

#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <random>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <chrono>

namespace qv {

namespace {
std::filesystem::path ToPath(const std::wstring& w) { return FsPath(w); }

// Stored bytes that are meant as UTF-8 but may come from an ANSI file.
std::wstring DecodeStored(const std::string& bytes, bool utf8) {
    if (utf8 && PrefIsValidUtf8(bytes)) return PrefUtf8Decode(bytes);
    return PrefAnsiDecode(bytes);
}

// XML 1.0 names of the kind the options file uses: a letter or "_" first, then letters,
// digits, ".", "-", "_". Anything else cannot become an element or attribute.
bool IsXmlName(const std::string& n) {
    if (n.empty()) return false;
    // Bytes from 0x80 up count as letters, so names with non-ASCII UTF-8 characters pass without
    // being decoded.
    auto first = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; };
    if (!first(static_cast<unsigned char>(n[0]))) return false;
    for (unsigned char c : n)
        if (!(first(c) || std::isdigit(c) || c == '.' || c == '-')) return false;
    return true;
}

// XML 1.0 cannot carry control characters other than TAB, LF and CR, even escaped.
bool IsXmlText(const std::string& utf8) {
    for (unsigned char c : utf8)
        if (c < 0x20 && c != 9 && c != 10 && c != 13) return false;
    return true;
}

// A major number of -1 means no version has been set, and GetPrefsModuleVersion then asks the
// platform.
std::atomic<int> g_verMajor{-1}, g_verMinor{0}, g_verRelease{0};

// The file's bytes as a log line can carry them: printable ASCII as it stands, anything else as
// \xNN.
std::wstring PrintableBytes(const std::string& bytes) {
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (unsigned char c : bytes) {
        // The backslash is escaped too, so that a "\x09" in the log can only mean a TAB byte and
        // not those four characters.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += wchar_t(c);
        } else {
            out += L"\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The header of the section each list of a loaded file holds, for the reports below. A list's
// address taken over by a later list is noted anew when that one is a section too.
std::mutex g_sectionsMx;
std::map<const TMyPrefList*, std::string> g_sections;

void NoteSection(const TMyPrefList& list, const std::string& header) {
    std::lock_guard<std::mutex> lock(g_sectionsMx);
    // Bounds the memory, as entries are not removed when their lists go away. Clearing loses only
    // section names in later reports.
    if (g_sections.size() > 100000) g_sections.clear();
    g_sections[&list] = header;
}

std::string SectionOf(const TMyPrefList& list) {
    std::lock_guard<std::mutex> lock(g_sectionsMx);
    const auto it = g_sections.find(&list);
    // An unknown list gives an empty string, and the report then names the value without its
    // section.
    return it == g_sections.end() ? std::string() : it->second;
}

// A value of the file that is not in the form its key is stored in: logged each time it is read,
// and told to the user once per value and process.
void ReportUnreadValue(const TMyPrefList& list, const TMyPref& p, const wchar_t* form) {
    const std::string section = SectionOf(list);
    const std::wstring where =
        L"\"" + PrintableBytes(p.name) + L"\"" + (section.empty() ? L"" : L" of " + PrintableBytes(section));
    PrefsReport(pmLogWarning, L"Options: the value of " + where + L" is not " + form + L"; it is read as empty: \"" +
                                  PrintableBytes(p.value) + L"\"");
    static std::mutex mx;
    // Keyed by name and section, not by content: a second bad value under the same key is logged
    // but not shown to the user again.
    static std::set<std::wstring> told;
    {
        // The inner block ends the lock before the user is notified, so the mutex is not held
        // during PrefsReport.
        std::lock_guard<std::mutex> lock(mx);
        if (!told.insert(where).second) return;
    }
    PrefsReport(pmNotifyUser, L"The options file has a value Quorvane cannot read: " + where +
                                  L". It is ignored until it is written as the options dialog writes it.");
}
} // namespace

// Lets a caller read through a pointer that may be null: every lookup in the shared empty list
// misses and the getters return their defaults.
const TMyPrefList& TMyPrefList::Of(const TMyPrefList* list) {
    static const TMyPrefList empty;
    return list ? *list : empty;
}

TMyPref* TMyPrefList::AddPref(std::string name, std::string value, std::unique_ptr<TMyPrefList> list) {
    auto p = std::make_unique<TMyPref>();
    p->name = std::move(name);
    p->value = std::move(value);
    p->list = std::move(list);
    // Appends without looking for the name, so duplicates are possible. Entries are held by
    // pointer, so the returned address stays valid when the vector grows.
    items_.push_back(std::move(p));
    return items_.back().get();
}

TMyPref* TMyPrefList::AddSection(const std::wstring& name) {
    TMyPref* p = AddPref(PrefAnsiEncode(name), {}, std::make_unique<TMyPrefList>());
    NoteSection(*p->list, p->name);
    return p;
}

TMyPrefList* TMyPrefList::NewSection(const std::wstring& name) {
    TMyPrefList* l = AddSection(name)->list.get();
    // The modes must be in place before the section is filled: SetHexStr picks its encoding by
    // daMode, and PutPref decides by isSaveNew whether to search.
    l->daMode = daMode;
    l->isSaveNew = isSaveNew;
    l->isUtf8 = isUtf8;
    return l;
}

void TMyPrefList::PutPref(const std::string& name, std::string value, TMyPrefFormat fmt) {
    // With isSaveNew the search is skipped and the entry appended, which keeps writing a fresh
    // list linear. Writing one name twice then gives two entries.
    TMyPref* p = isSaveNew ? nullptr : FindPref(name);
    if (!p) p = AddPref(name, {});
    p->value = std::move(value);
    p->fmt = fmt;
}

TMyPref* TMyPrefList::FindPrefO(const std::string& name) const {
    // Valid only while the items are sorted by name bytes, as OrderPrefs leaves them. Among equal
    // names it finds the first.
    auto it = std::lower_bound(items_.begin(), items_.end(), name,
                               [](const std::unique_ptr<TMyPref>& p, const std::string& n) { return p->name < n; });
    return (it != items_.end() && (*it)->name == name) ? it->get() : nullptr;
}

TMyPref* TMyPrefList::FindPref(const std::string& name) const {
    if (isOrdered) return FindPrefO(name);
    const int n = Count();
    if (n == 0) return nullptr;
    // Keys are read in writing order, so the next key is nearly always the next item.
    int start = lastFind > 0 ? lastFind + 1 : 0;
    for (int i = start; i < n; ++i)
        if (items_[i]->name == name) {
            // Remembered even though the method is const: it is where the next lookup starts. With
            // 10 items and a last hit at 4, the search tries 5 to 9 first and then wraps to 0 to
            // 4.
            lastFind = i;
            return items_[i].get();
        }
    for (int i = 0; i <= lastFind && i < n; ++i)
        if (items_[i]->name == name) {
            lastFind = i;
            return items_[i].get();
        }
    return nullptr;
}

TMyPref* TMyPrefList::FindPref(const std::string& section, const std::string& name) const {
    // The section is given as it is stored, brackets included, because the loaders keep the whole
    // header as the name.
    TMyPref* s = FindPref(section);
    return (s && s->list) ? s->list->FindPref(name) : nullptr;
}

TMyPrefList* TMyPrefList::GetList(const std::wstring& name) const {
    TMyPref* p = FindPref(PrefAnsiEncode(name));
    if (!p || !p->list) return nullptr;
    // Loaded sections do not get the encoding flag when they are created, so it is passed down
    // here, before any value is read through the returned list.
    p->list->isUtf8 = isUtf8;
    return p->list.get();
}

void TMyPrefList::OrderPrefs() {
    // Short lists keep the linear search. Sorting gives up the file order, which SaveToXml needs
    // on a list of sections: "[Name.1]" would sort before "[Name]", since "." is below "]", and
    // lose its parent.
    if (isOrdered || Count() < 7) return;
    std::stable_sort(
        items_.begin(), items_.end(),
        [](const std::unique_ptr<TMyPref>& a, const std::unique_ptr<TMyPref>& b) { return a->name < b->name; });
    isOrdered = true;
}

std::wstring TMyPrefList::GetStr(const std::string& name, const std::wstring& def) const {
    TMyPref* p = FindPref(name);
    return p ? DecodeStored(p->value, isUtf8) : def;
}

void TMyPrefList::SetStr(const std::string& name, const std::wstring& value, TMyPrefFormat fmt) {
    // Only pfStr values are stored as UTF-8; the other formats passed here go out in the ANSI code
    // page.
    PutPref(name, fmt == pfStr ? PrefUtf8Encode(value) : PrefAnsiEncode(value), fmt);
}

int32_t TMyPrefList::GetInt(const std::string& name, int32_t def) const {
    TMyPref* p = FindPref(name);
    int32_t v;
    // A value that is not a number gives the default, without a report.
    return (p && PrefTryStrToInt(p->value, v)) ? v : def;
}

void TMyPrefList::SetInt(const std::string& name, int32_t value) { PutPref(name, std::to_string(value), pfInt); }

bool TMyPrefList::GetBool(const std::string& name, bool def) const {
    TMyPref* p = FindPref(name);
    if (!p) return def;
    // A present but empty value is false, not the default. Otherwise only the first character
    // counts: "01" is false, "yes" is true.
    return !p->value.empty() && p->value[0] != '0';
}

void TMyPrefList::SetBool(const std::string& name, bool value) { PutPref(name, value ? "1" : "0", pfBool); }

int32_t TMyPrefList::GetHexInt(const std::string& name, int32_t def) const {
    TMyPref* p = FindPref(name);
    if (!p) return def;
    if (!std::all_of(p->value.begin(), p->value.end(), [](char c) { return std::isxdigit(uint8_t(c)) != 0; })) {
        ReportUnreadValue(*this, *p, L"hex digits");
        return def;
    }
    // An empty value passes the check above and gives 0. "1F" goes 1, then 1 * 16 + 15 = 31.
    // Beyond eight digits the leading ones are shifted out, and "FFFFFFFF" comes back as -1.
    uint32_t v = 0;
    for (unsigned char c : p->value) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
        if (d >= 0) v = (v << 4) | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(v);
}

void TMyPrefList::SetHexInt(const std::string& name, int32_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    // Unsigned, so that the right shift brings in zeros and the loop below ends for negative
    // values too.
    uint32_t u = static_cast<uint32_t>(value);
    std::string s;
    // Runs at least once, so 0 is written as "0". The digits argument then pads: 31 with digits 4
    // becomes "001F", and a longer number is not cut.
    do {
        s.insert(s.begin(), hex[u & 15]);
        u >>= 4;
    } while (u);
    if (digits > 8) digits = 8;
    while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
    PutPref(name, s, pfHex);
}

namespace {
// A hex-coded value is pairs of hex digits, or text ending in the marker 0x02 or 0x03. A value in
// neither form (typed into the file by hand without its marker) is read as empty: decoded, its
// pairs would give bytes nobody wrote.
std::string DecodeHexValue(const TMyPrefList& list, const TMyPref& p) {
    const std::string& v = p.value;
    if (!v.empty() && v.back() != '\x02' && v.back() != '\x03') {
        // Without a marker the value must be whole pairs: "0D0A" passes, "0D0" is reported. An
        // empty value skips the check and is not reported.
        bool hex = v.size() % 2 == 0;
        for (size_t i = 0; hex && i < v.size(); ++i) hex = std::isxdigit(static_cast<unsigned char>(v[i])) != 0;
        if (!hex) {
            ReportUnreadValue(list, p, L"hex-coded text or text ending in the character 0x03");
            return {};
        }
    }
    return PrefHexDecode(v);
}
} // namespace

std::wstring TMyPrefList::GetHexStr(const std::string& name, const std::wstring& def, bool noUtf8) const {
    TMyPref* p = FindPref(name);
    if (!p) return def;
    return DecodeStored(DecodeHexValue(*this, *p), isUtf8 && !noUtf8);
}

std::string TMyPrefList::GetHexStrA(const std::string& name, const std::string& def) const {
    TMyPref* p = FindPref(name);
    // The bytes are returned as stored, with no recoding by isUtf8.
    return p ? DecodeHexValue(*this, *p) : def;
}

bool TMyPrefList::GetRawBytes(const std::string& name, std::string& bytes) const {
    TMyPref* p = FindPref(name);
    if (!p) return false;
    bytes = DecodeHexValue(*this, *p);
    // True says only that the entry exists. A value that could not be decoded gives true with
    // empty bytes.
    return true;
}

void TMyPrefList::SetHexStr(const std::string& name, const std::wstring& text, bool readable) {
    // The readable form is used only when both the caller and the list ask for it. It carries
    // UTF-8, while the hex pairs carry ANSI bytes.
    if (readable && daMode)
        PutPref(name, PrefDaEncode(PrefUtf8Encode(text)), pfHexStrDA);
    else
        PutPref(name, PrefHexEncode(PrefAnsiEncode(text)), pfHexStr);
}

void TMyPrefList::SetHexStrA(const std::string& name, const std::string& text, bool readable) {
    // The text is already ANSI here, so the readable form needs it decoded before it can become
    // UTF-8; the hex form takes the bytes unchanged.
    if (readable && daMode)
        PutPref(name, PrefDaEncode(PrefUtf8Encode(PrefAnsiDecode(text))), pfHexStrDA);
    else
        PutPref(name, PrefHexEncode(text), pfHexStr);
}

int TMyPrefList::GetHexRaw(const std::string& name, void* buffer, int length, const std::string& def) const {
    TMyPref* p = FindPref(name);
    std::string bytes = p ? DecodeHexValue(*this, *p) : def;
    // Copies no more than the buffer holds and returns the count copied. A 2-byte value read into
    // 8 bytes returns 2 and leaves the other 6 untouched, so the caller should preset them.
    int n = std::min<int>(length, static_cast<int>(bytes.size()));
    if (n > 0) std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
    return n < 0 ? 0 : n;
}

void TMyPrefList::SetHexRaw(const std::string& name, const void* buffer, int length) {
    // A negative length stores an empty value.
    std::string bytes(static_cast<const char*>(buffer), static_cast<size_t>(length < 0 ? 0 : length));
    PutPref(name, PrefHexEncode(bytes), pfRaw);
}

// ---- strings ----

bool TMyPrefList::LoadFromStr(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t e = text.find('\n', i);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(i, e - i);
        // Split at the first "=", so "a=b=c" gives the name "a" and the value "b=c". Unlike
        // LoadFromText, nothing is trimmed here and a CR stays in the value.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            AddPref(line, {});
        else
            AddPref(line.substr(0, eq), line.substr(eq + 1));
        i = e + 1;
    }
    return Count() > 0;
}

std::string TMyPrefList::SaveToStr() const {
    std::string out;
    // Only names and values are written; a list owned by an entry is left out.
    for (auto& p : items_) out += p->name + "=" + p->value + "\n";
    return out;
}

// ---- text form ----

bool TMyPrefList::LoadFromText(const std::string& bytes) {
    TMyPrefList* section = nullptr;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t e = bytes.find('\n', i);
        size_t next = e == std::string::npos ? bytes.size() : e + 1;
        if (e == std::string::npos) e = bytes.size();
        // Accepts both CRLF and LF line ends.
        if (e > i && bytes[e - 1] == '\r') --e;
        std::string line = bytes.substr(i, e - i);
        i = next;
        // Drops blank lines, lines of one character and "#" comments. The blank line SaveToText
        // puts after each section goes this way.
        if (line.size() < 2 || line[0] == '#') continue;
        if (line[0] == '[') {
            // The whole line becomes the name, brackets included, which is the form SaveToXml and
            // the lookups expect.
            section = AddPref(line, {}, std::make_unique<TMyPrefList>())->list.get();
            NoteSection(*section, line);
            continue;
        }
        // Entries before the first header belong to no section and are dropped.
        if (!section) continue;
        // Names are trimmed but values are kept to the last space, since blanks may be part of a
        // value.
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            section->AddPref(TrimStr(line), {});
        else
            section->AddPref(TrimStr(line.substr(0, eq)), line.substr(eq + 1));
    }
    return Count() > 0;
}

std::string TMyPrefList::SaveToText() const {
    std::string out;
    for (auto& s : items_) {
        out += s->name;
        out += "\r\n";
        // One level of entries is written per section; deeper nesting exists only in the section
        // names.
        if (s->list)
            for (int k = 0; k < s->list->Count(); ++k) {
                TMyPref* e = s->list->GetItem(k);
                out += e->name;
                out += '=';
                out += e->value;
                out += "\r\n";
            }
        out += "\r\n";
    }
    return out;
}

// ---- XML form ----

std::string TMyPrefList::SaveToXml() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("qvs");
    root.append_attribute("generator") = "Quorvane";
    int ma = 0, mi = 0, re = 0;
    GetPrefsModuleVersion(ma, mi, re);
    std::string ver = std::to_string(ma) + "." + std::to_string(mi) + "." + std::to_string(re);
    root.append_attribute("version") = ver.c_str();

    // Most recent element written at each depth; depth 0 is the document element.
    std::vector<pugi::xml_node> last{root};
    for (auto& s : items_) {
        if (s->name.size() < 2) continue;
        // Takes off the brackets. For "[Name.2.1]" the path is "Name.2.1" and cut ends up behind
        // "Name". The two dots in the rest give depth 2 and the element "Name_item_item". The
        // numbers are not written: the loader counts them again from the order of the elements.
        std::string path = s->name.substr(1, s->name.size() - 2);
        size_t cut = path.size();
        while (cut > 1 && (std::isdigit(static_cast<unsigned char>(path[cut - 1])) || path[cut - 1] == '.')) --cut;
        size_t depth = static_cast<size_t>(std::count(path.begin() + static_cast<long>(cut), path.end(), '.'));
        std::string elemName = path.substr(0, cut);
        for (size_t k = 0; k < depth; ++k) elemName += "_item";
        if (depth >= last.size()) continue; // a kid section without its group: nowhere to put it
        if (!IsXmlName(elemName)) continue;
        pugi::xml_node el = last[depth].append_child(elemName.c_str());
        if (!el) continue;
        // Forgets the elements deeper than the new one's parent, so later kids attach to this
        // element. With root, A and two nested items in the list, a section of depth 1 goes under
        // A and leaves root, A and itself.
        last.resize(depth + 1);
        last.push_back(el);
        if (!s->list) continue;
        for (int k = 0; k < s->list->Count(); ++k) {
            TMyPref* e = s->list->GetItem(k);
            // An entry that XML cannot carry is skipped, so the rest of the file stays readable.
            if (!IsXmlName(e->name)) continue;
            // Stored values are UTF-8 from version 80000 on; bytes that are not fall back to ANSI.
            if (e->fmt == pfHexStrDA) {
                // Readable values become child elements holding the decoded text, and
                // ReadXmlElement gives child elements this format again.
                std::string text = PrefUtf8Encode(DecodeStored(PrefHexDecode(e->value), true));
                // Tested before the element is created, so a skipped entry leaves no empty element
                // behind.
                if (!IsXmlText(text)) continue;
                if (pugi::xml_node c = el.append_child(e->name.c_str())) c.text().set(text.c_str());
            } else {
                // All other formats become attributes with the value as stored, so hex stays hex.
                std::string text = PrefUtf8Encode(DecodeStored(e->value, true));
                if (!IsXmlText(text)) continue;
                if (pugi::xml_attribute a = el.append_attribute(e->name.c_str())) a.set_value(text.c_str());
            }
        }
    }
    std::ostringstream os;
    // pugixml is told to leave out its own declaration because the one with the encoding is put in
    // front below.
    doc.save(os, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + os.str();
}

namespace {
bool EndsWithItem(const char* name) {
    size_t n = std::strlen(name);
    // Keeps the pointer below from starting before the name.
    if (n < 5) return false;
    return EqualAsciiText(std::string_view(name + n - 5), std::string_view("_item"));
}

// XML parsing turns line ends into a single LF. Here CRLF, a lone CR and a lone LF each become one
// CRLF, so text with mixed line ends comes out uniform.
std::string RestoreCrLf(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Item sections nest one level per "_item"; options nest a few levels, so a file nesting deeper
// than this is refused before the recursion runs out of stack.
constexpr size_t kMaxXmlItemDepth = 64;

void ReadXmlElement(TMyPrefList& list, pugi::xml_node el, const std::string& suffix, size_t depth) {
    if (depth > kMaxXmlItemDepth)
        throw std::runtime_error("XML options file nests item sections more than " + std::to_string(kMaxXmlItemDepth) +
                                 " levels deep");
    std::string name = el.name();
    // Each level adds the five characters of "_item" to the name. "Name_item_item" at depth 2
    // loses 10 and, with the suffix ".2.1", becomes "[Name.2.1]".
    size_t strip = 5 * depth;
    name = name.size() > strip ? name.substr(0, name.size() - strip) : std::string();
    // The pointer stays good while the recursion below appends to the same list, because each
    // section is owned through a pointer of its own.
    TMyPrefList* sec = list.AddPref("[" + name + suffix + "]", {}, std::make_unique<TMyPrefList>())->list.get();
    NoteSection(*sec, "[" + name + suffix + "]");
    for (pugi::xml_attribute a : el.attributes()) sec->AddPref(a.name(), a.value());
    // Counts item elements only, starting at 1, so plain values between them do not shift the
    // numbers.
    int number = 0;
    for (pugi::xml_node c : el.children()) {
        if (c.type() != pugi::node_element) continue;
        if (EndsWithItem(c.name())) {
            // Items go into the flat outer list and not into sec, which puts each one after its
            // parent as SaveToXml needs.
            ReadXmlElement(list, c, suffix + "." + std::to_string(++number), depth + 1);
        } else {
            // Encoded again on reading, so that an entry holds the same form whether it was loaded
            // or set through SetHexStr in daMode.
            TMyPref* e = sec->AddPref(c.name(), PrefDaEncode(RestoreCrLf(c.text().get())));
            e->fmt = pfHexStrDA;
        }
    }
}

} // namespace

bool TMyPrefList::LoadFromXml(const std::string& bytes, const std::wstring& fileName) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    // Malformed XML throws, whereas a well-formed file with another root or generator gives a
    // warning and false. Neither adds any entry.
    if (!r) throw std::runtime_error(std::string("XML options file cannot be parsed: ") + r.description());
    pugi::xml_node root = doc.document_element();
    pugi::xml_attribute gen = root.attribute("generator");
    if (!root || !EqualAsciiText(root.name(), "qvs") || !gen || !EqualAsciiText(gen.value(), "Quorvane")) {
        std::wstring shortName = ToPath(fileName).filename().wstring();
        PrefsReport(pmShowWarning, L"File \"" + shortName + L"\" is not valid Quorvane options file.");
        return false;
    }
    // Read into a separate list first: if the depth limit throws halfway, this list is unchanged.
    TMyPrefList read;
    for (pugi::xml_node c : root.children())
        if (c.type() == pugi::node_element) ReadXmlElement(read, c, "", 0);
    for (int i = 0; i < read.Count(); ++i) items_.push_back(std::move(read.items_[static_cast<size_t>(i)]));
    // The XML form is Unicode: its text is never recoded to ANSI, which would lose what the
    // code page lacks, and it is read as UTF-8 whatever the options version says.
    fromXml = true;
    isUtf8 = true;
    return read.Count() > 0;
}

// ---- files ----

bool IsXmlPrefFile(const std::wstring& fileName) {
    // Decided by the extension alone, for loading and saving alike; the content is not looked at.
    std::wstring ext = ToPath(fileName).extension().wstring();
    return PrefEqualText(ext, L".xml");
}

bool TMyPrefList::LoadFromFile(const std::wstring& fileName) {
    std::ifstream in(ToPath(fileName), std::ios::binary);
    // On Windows another process replacing the file makes an open fail for a moment; the
    // file is there again right after, so wait rather than read nothing.
    for (int attempt = 0; !in && attempt < 50 && PrefsFileExists(fileName); ++attempt) {
        // At most 50 waits of 20 ms, about one second in all. A file that does not exist is not
        // waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        in.clear();
        in.open(ToPath(fileName), std::ios::binary);
    }
    if (!in) {
        // An XML file that cannot be opened is an error even if it is merely absent; a text file
        // just gives false, and the caller goes on without it.
        if (IsXmlPrefFile(fileName)) throw std::runtime_error("XML options file cannot be opened");
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (IsXmlPrefFile(fileName)) {
        LoadFromXml(bytes, fileName);
        // Counts the whole list, so entries held before the call also make the result true.
        return Count() > 0;
    }
    LoadFromText(bytes);
    return Count() > 0;
}

bool TMyPrefList::SaveToFile(const std::wstring& fileName) const {
    // An empty list is not saved, so an existing file is not overwritten with nothing.
    if (Count() == 0) return false;
    // The whole content is built before SaveFileWhole takes the lock, which keeps the time under
    // it short.
    std::string bytes = IsXmlPrefFile(fileName) ? SaveToXml() : SaveToText();
    // Several host processes save at shut-down: one at a time, and never a half-written file.
    return SaveFileWhole(fileName, bytes).empty();
}

std::string SaveFileWhole(const std::wstring& fileName, const std::string& bytes) {
    // Held until the write has returned. The result is the error text, and an empty one means
    // success, which is what SaveToFile tests.
    TPrefsSaveLock lock(fileName);
    return EncodeUtf8(WriteUserFile(fileName, bytes));
}

void SetPrefsModuleVersion(int major, int minor, int release) {
    // The major number goes last because readers test it first: on the first call, whoever sees it
    // set also sees the other two.
    g_verMinor = minor;
    g_verRelease = release;
    g_verMajor = major;
}

bool GetPrefsModuleVersion(int& major, int& minor, int& release) {
    if (g_verMajor >= 0) {
        major = g_verMajor;
        minor = g_verMinor;
        release = g_verRelease;
        return true;
    }
    if (PrefsCoreLibraryVersion(major, minor, release)) return true;
    // The outputs are filled even on failure, so SaveToXml, which ignores the result, writes
    // version "0.0.0".
    major = minor = release = 0;
    return false;
}

} // namespace qv
