// The execution display of a target: statements run one by one on a connection, their result sets
// counted, and their messages (rows affected, rows fetched, errors) kept with the editor line of
// their statement for the target's Messages pane. Without a pane the messages go to the log.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class TDBManager;

class TTableShow {
public:
    // Icons of the Messages pane: 0 error, 1 warning, other information, -1 plain.
    struct TShowMsg {
        int line = 0; // the editor line (0-based), -1 none
        std::wstring text;
        int icon = 2;
    };
    std::vector<TShowMsg> msgs;
    std::wstring msgPanCapt = L"Messages";
    bool highlight = true;    // the pane marks the lines of its errors in the editor
    bool isCanceled = false;  // set by the user's break: no further statement runs
    bool LastShowSuc = false; // the last Show succeeded
    int64_t rowsCnt = 0;      // rows fetched by every Show since ShowBegin
    int64_t elapsedMs = 0;    // time spent in the statements since ShowBegin
    // The target's Messages pane: takes the messages at ShowEnd (clear: it starts empty). Unset,
    // or false when the target has no pane: the messages are logged.
    std::function<bool(const std::vector<TShowMsg>& msgs, bool clear)> toPane;

    // Starts a run; clearMsg: the pane's earlier messages go.
    void ShowBegin(bool clearMsg);
    // Runs one statement written at editor line curLine (0-based) and fetches its result sets:
    // each set's row count and every message of the execution are queued. False when it failed.
    bool Show(TDBManager& dbm, const std::wstring& stmt, const std::wstring& tabCapt, int curLine);
    void AddMsg(int errLine, const std::wstring& errMsg, int iconId);
    // Ends the run: the queued messages (and with showStatus the totals) go to the pane or the log.
    void ShowEnd(bool showStatus);

private:
    bool clear_ = false;
};

} // namespace qv
