// The global options ("options"): the options version that decides how the whole file is
// read and merged, global hot keys, error handling, web and completion-matching settings,
// and the user's custom product menu kept in step with the command table.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TOptionsPref : public TPref {
public:
    int32_t version = 90200;
    TKeysPref keys;
    TErrorHandling errHndl = ehNormal;
    std::wstring email;
    uint32_t updtLast = 0;
    int32_t updtPeriod = 0;
    std::wstring proxySrv, proxyPort;
    bool isLoaded = false;
    std::wstring searchURL;
    std::wstring menuData;
    bool noPerfWarn = false;
    int32_t aiMaxItems = 0, aiMaxDist = 0, aiMaxKeys = 0, aiMinKeys = 0;
    bool aiSplit = false;
    int32_t aiSmartMax = 0, aiMinLength = 0;
    std::wstring aiIgnoreLst;
    std::wstring spell_lang; // DefaultSpellLang() when the file has none
    int32_t fltDbType = 0;
    TFontProps tblFont;
    std::wstring custCmds;

    using TPref::TPref;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TOptionsPref>(p); }
    // Brings menuData in line with the command table (new rows inserted, revised rows reset).
    void ResetCustomMenu();

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TOptionsPref>(o); }
};

// The spelling languages of "spell_lang": two characters per language, the low and the high byte
// of its identifier (so the text survives the file's 8-bit encoding; "0904" is 1033). A pair
// whose first character is above 255 is read as the identifier itself with a filler after it.
std::wstring SpellLangText(const std::vector<std::uint16_t>& ids);
std::vector<std::uint16_t> SpellLangIds(const std::wstring& text);
// The languages chosen when the options name none: the language of the user interface.
std::wstring DefaultSpellLang();

// The "version" a save writes: major x 10000 + minor x 100 of the core library, at least 90000.
int SavedOptionsVersion();

} // namespace qv
