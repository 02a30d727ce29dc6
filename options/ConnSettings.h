// The options dialog's connection-settings mode as plain operations on the dialog's working copy
// of the options: the one stored connection it was opened for, its fields as the texts the
// dialog shows, and the checks made before they are written back. The password is never among
// them (the connection's own login asks for it).
#pragma once
#include <string>
#include <vector>

namespace qv {

class TPrefsRoot;
class TConnectPref;

class TConnSettings {
public:
    // The fields in the order the dialog shows them.
    enum TField { cfServer, cfPort, cfDatabase, cfUser, cfTimeout, cfCount };
    static const wchar_t* Label(TField f);

    // Over the stored connection whose caption equals caption ignoring case, else the first
    // one; none when the options hold no connection.
    TConnSettings(TPrefsRoot& prefs, const std::wstring& caption);

    TConnectPref* Conn() const { return conn_; }
    // The field's text (empty without a connection).
    std::wstring Get(TField f) const;
    // Takes the texts of every field (cfCount of them): the reason and the offending field when
    // one is refused (nothing is changed then), else empty. Sets modified when a value changed.
    std::wstring Set(const std::vector<std::wstring>& texts, TField& bad);

    // The fields this page edits, from one connection into another (a live connection taking
    // what the dialog saved keeps everything else, its session's password too).
    static void TakeFields(TConnectPref& to, const TConnectPref& from);

    bool modified = false;

private:
    TConnectPref* conn_ = nullptr;
};

} // namespace qv
