// The options file as raw sections of name=value entries, in its text form or its XML
// form (a name ending in ".xml"), with the typed getters and setters that apply the value
// codings. Every preference class reads and writes its keys only through this layer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

enum TMyPrefFormat : uint8_t { pfStr, pfInt, pfBool, pfHex, pfHexStr, pfHexStrDA, pfRaw };

class TMyPrefList;

// One entry, or one section (then `name` is the whole header with brackets and `list` is set).
struct TMyPref {
    std::string name;
    std::string value;
    std::unique_ptr<TMyPrefList> list;
    TMyPrefFormat fmt = pfStr;
};

// Owns its items. Getters never fail: an absent entry gives the default, and the static
// `Of(nullptr)` list stands in for a missing section.
class TMyPrefList {
public:
    bool daMode = false;    // readable-form string setters write pfHexStrDA
    bool isOrdered = false; // sorted by name; FindPref is a binary search
    bool isSaveNew = false; // setters append without looking for an existing entry
    mutable int lastFind = 0;
    bool isUtf8 = false;  // pfStr and hex-coded strings hold UTF-8, else ANSI
    bool fromXml = false; // read from the XML form: its values are UTF-8 whatever the version says

    // A missing section reads through this empty list.
    static const TMyPrefList& Of(const TMyPrefList* list);

    int Count() const { return static_cast<int>(items_.size()); }
    TMyPref* GetItem(int index) const { return items_[static_cast<size_t>(index)].get(); }
    void SetItem(int index, std::unique_ptr<TMyPref> pref) { items_[static_cast<size_t>(index)] = std::move(pref); }
    void Clear() {
        items_.clear();
        lastFind = 0;
        isOrdered = false;
    }

    TMyPref* AddPref(std::string name, std::string value, std::unique_ptr<TMyPrefList> list = nullptr);
    TMyPref* AddSection(const std::wstring& name);
    TMyPrefList* NewSection(const std::wstring& name);
    void PutPref(const std::string& name, std::string value, TMyPrefFormat fmt);

    TMyPref* FindPref(const std::string& name) const;
    TMyPref* FindPref(const std::string& section, const std::string& name) const;
    TMyPref* FindPrefO(const std::string& name) const;
    // The section list with isUtf8 copied from this list; nullptr when absent.
    TMyPrefList* GetList(const std::wstring& name) const;
    void OrderPrefs();

    std::wstring GetStr(const std::string& name, const std::wstring& def) const;
    void SetStr(const std::string& name, const std::wstring& value, TMyPrefFormat fmt = pfStr);
    int32_t GetInt(const std::string& name, int32_t def) const;
    void SetInt(const std::string& name, int32_t value);
    bool GetBool(const std::string& name, bool def) const;
    void SetBool(const std::string& name, bool value);
    int32_t GetHexInt(const std::string& name, int32_t def) const;
    void SetHexInt(const std::string& name, int32_t value, int digits = 1);
    std::wstring GetHexStr(const std::string& name, const std::wstring& def, bool noUtf8 = false) const;
    std::string GetHexStrA(const std::string& name, const std::string& def) const;
    void SetHexStr(const std::string& name, const std::wstring& text, bool readable);
    void SetHexStrA(const std::string& name, const std::string& text, bool readable);
    // Copies at most `length` decoded bytes (or the default) into buffer; returns the count.
    int GetHexRaw(const std::string& name, void* buffer, int length, const std::string& def = {}) const;
    void SetHexRaw(const std::string& name, const void* buffer, int length);
    // Decoded bytes of any hex-coded entry; false when absent.
    bool GetRawBytes(const std::string& name, std::string& bytes) const;

    bool LoadFromFile(const std::wstring& fileName);
    // Replaces the file atomically under the user-wide save lock; false for an empty list.
    bool SaveToFile(const std::wstring& fileName) const;
    bool LoadFromStr(const std::string& text);
    std::string SaveToStr() const;

    // The text form of the whole list, as SaveToFile writes it.
    std::string SaveToText() const;
    bool LoadFromText(const std::string& bytes);
    // XML form; the reader reports a refused document and returns false.
    std::string SaveToXml() const;
    bool LoadFromXml(const std::string& bytes, const std::wstring& fileName);

private:
    std::vector<std::unique_ptr<TMyPref>> items_;
};

// The file form is XML when the extension is "xml" in any case.
bool IsXmlPrefFile(const std::wstring& fileName);
// The module version "a.b.c" written as the XML generator version; settable for tests.
void SetPrefsModuleVersion(int major, int minor, int release);
bool GetPrefsModuleVersion(int& major, int& minor, int& release);

} // namespace qv
