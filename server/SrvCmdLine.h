// The resident server's command line and its usage text. The whole line is lower-cased and
// searched for the switches as substrings (anywhere, also inside the program's own path); a
// switch's value is the rest of the line as given. The first switch that applies decides, in
// the order "/?" or "/help", "/launch:", "/merge:", "/install"; "/showversion" only marks a
// normal start.
#pragma once
#include <string>

namespace qv {

enum class TSrvAction { Run, Help, Launch, Merge, Install };

struct TSrvCmdLine {
    TSrvAction action = TSrvAction::Run;
    std::wstring value;       // the command line to launch, the file to merge
    bool showVersion = false; // the normal start shows the version balloon
};

TSrvCmdLine ParseSrvCmdLine(const std::wstring& cmdLine);
// The usage box's text; vista pads with blanks, older systems with tab characters.
std::wstring SrvUsageText(bool vista);

} // namespace qv
