// User extensions of the product menus: custom menu entries ("custMenus"), the parsed
// custom menu layout lines of the global options, and the data panes' custom commands.
#pragma once
#include "foundation/MyList.h"
#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TCustomMenuPref : public TPref {
public:
    std::wstring oName, params;
    uint8_t mType = 0; // index into CustomMenuActionNames
    bool isUsed = false;

    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TCustomMenuPref>(p); }

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TCustomMenuPref>(o); }
};
extern const wchar_t* const CustomMenuActionNames[7];

// "cmd;state;level;caption;resetId" -> its fields; missing or non-numeric numbers are 0.
TCstmMenuItem ParseCustomMenuLine(const std::wstring& line);

// Items' values are custom menu layout lines.
class TCstmStringMenus : public TMyStringList {
public:
    TCstmMenuItem MenuItem(int index) const { return ParseCustomMenuLine(GetItem(index)->value); }
};

class TCustomCommand : public TObject {
public:
    std::wstring caption;
    int32_t cmdType = 0, tool = 0, format = 0;
    std::wstring fileName, exeFile;
};

// Owns its commands. AsString: one TAB-separated line per command, CR LF between lines.
class TCustomCommands : public TMyList {
public:
    TCustomCommand* GetItem(int index) const { return static_cast<TCustomCommand*>(TMyList::GetItem(index)); }
    std::wstring AsString() const;
    void SetAsString(const std::wstring& text);
};

} // namespace qv
