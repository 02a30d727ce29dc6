// What the background worker, the script runs and the execution display say to the window of
// an editor target: commands as WM_COMMAND with the id as wParam, whose lParam is 0, a flag, or
// a cookie (foundation/PtrRegistry.h) of the kind named here, never an address. A command whose
// cookie is not live is ignored (and counted as rejected). Posted commands hand their object
// over (the window thread redeems it); sent ones lend it for the call.
#pragma once

namespace qv {

constexpr unsigned cmdSyntaxResults = 30720, // posted: ExecMsgArr cookie, a check's messages (parked)
    cmdShowResults = 30722,                  // sent: ExecDisplay cookie, show its queue
    cmdEndBgExecute = 30726,                 // posted: ExecDisplay cookie, the end of a job with a display
    cmdSyntaxDone = 30729,                   // posted by the worker (0) or Stop (1)
    cmdCreatePerfAnalyzer = 30737,           // sent: WorkerRecord cookie (TPerfAnalyzerReq), at a check's start
    cmdPerfAnalyzerCheck = 30738,            // sent: WorkerRecord cookie (TPerfCheckReq), at its end
    cmdCreatePlanView = 30740,               // sent: ExecDisplay cookie; its plan pane is made (answers the view)
    cmdShowPlan = 30744,                     // sent: PlanFeed cookie; the plan loaded into its display's pane
    cmdSyntaxTooSlow = 30741,                // posted: 0
    cmdUnusedVariables = 30742,              // sent: WorkerRecord cookie
    cmdShowTriggerHints = 30743,             // sent: WorkerRecord cookie, the run's trigger checks
    cmdPgStdoutFile = 30752,                 // sent: ExecDisplay cookie
    cmdPgInput = 30753,                      // sent: ExecDisplay cookie
    cmdReconnect = 30754;                    // sent: ExecConn cookie
// The worker's request for the next editor line: wParam an EditorLine cookie; answers 2 to go
// on, 1 to stop reading.
constexpr unsigned WM_GETEDITORTEXT = 60950; // seam-check: allow command-number — a message, not a command
// The timer of a slow data preview's wait line on the target window (the hover hint's is
// attach/win/TargetHover.h's tmHoverHint).
constexpr unsigned tmPreviewWait = 60898; // seam-check: allow command-number — a timer id, not a command
constexpr unsigned kPreviewWaitMs = 5000;
// Result panes of an execution: destroyed (posted) and may-I-close (sent, answered 1 for no);
// lParam an ExecDisplay cookie.
constexpr unsigned kPaneDestroyed = 11, kPaneCanClose = 12; // WM_NULL's wParam
// The window messages portable code posts and sends (attach/win/TargetExec.cpp checks them
// against windows.h and the target's private messages).
constexpr unsigned kWmNull = 0x0000, kWmCommand = 0x0111, kWmSetCursor = 0x0020, kWmTimer = 0x0113;

// The target window's private messages that runs post: the run's state (wParam a TExecState,
// 0 at its end), a USE or SET SCHEMA executed, and a bookmark comment met (wParam its number,
// -1 none; lParam the comment's line). The worker sends the end of a job with a display; the
// Messages pane sends a web search for a row's text (wParam a text registered as live).
constexpr unsigned WM_APP_AFTEREXECUTE = 0x8111, WM_APP_SEARCHWEB = 0x8113, WM_APP_RESETBOOKMARK = 0x8114,
                   WM_APP_CONNCHANGED = 0x811A, WM_APP_EXECSTATE = 0x811C;

} // namespace qv
