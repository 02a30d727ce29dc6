#include "schedule/ScheduleJobs.h"

#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

const TTaskType TaskTypes[16] = {
    {L"Test Data Generator", 28, 1},
    {L"Unit Tests", 29, 1},
    {L"Format Code", 16, 2},
    {L"Execute SQL", 7, 2},
    {L"Source Control", 48, 0},
    {L"Register", 0, 0},
    {L"Unregister", 0, 0},
    {L"Import XML or JSON Schema", 54, 3},
    {L"Export XML or JSON Schema", 55, 3},
    {L"Update FTS Code Repository", 53, 4},
    {L"Database Load Generator", 44, 1},
    {L"Data Compare", 41, 0},
    {L"Schema Compare", 46, 0},
    {L"Transfer Data", 56, 1},
    {L"Update FTS Code Repository", 53, 4},
    {L"Stress Test", 0, 0},
};

namespace {

bool IsVerb(const std::wstring& name) {
    for (const wchar_t* v : CmdLineVerbs)
        if (EqualAsciiText(name, v)) return true;
    return false;
}

std::wstring JobText(const std::string& bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return DecodeUtf8(std::string_view(bytes).substr(3));
    if (!bytes.empty() && bytes[0] == '\x01') return JobText(UnscrambleStrA(bytes));
    return SysSeams().ansiToWide(bytes);
}

} // namespace

void TScheduleObj::ReadJob(const std::wstring& fileName, const std::string& bytes) {
    const size_t slash = fileName.find_last_of(L"\\/");
    std::wstring n = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
    if (const size_t dot = n.rfind(L'.'); dot != std::wstring::npos && dot > 0) n.resize(dot);
    pars.taskName = n;
    parList.clear();
    const std::wstring text = JobText(bytes);
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = text.size();
        if (e > b) {
            const std::wstring l = text.substr(b, e - b);
            const size_t eq = l.find(L'=');
            parList.emplace_back(eq == std::wstring::npos ? l : l.substr(0, eq),
                                 eq == std::wstring::npos ? std::wstring() : l.substr(eq + 1));
        }
        b = e + 1;
    }
    taskType = 0;
    for (const auto& [name, value] : parList) {
        if (EqualAsciiText(name, L"conn")) pars.connName = value;
        if (EqualAsciiText(name, L"qvs")) qvsFile = value;
        for (int i = 0; i < 16; ++i)
            if (EqualAsciiText(name, CmdLineVerbs[i])) {
                taskType = i + 1; // a later command line overrides an earlier one
                switch (TaskTypes[i].parKind) {
                    case 1:
                        prjFile = value;
                        break;
                    case 2:
                        dataFile = value;
                        break;
                    case 3: {
                        const size_t semi = value.find(L';');
                        prjFile = value.substr(0, semi);
                        dataFile = semi == std::wstring::npos ? std::wstring() : value.substr(semi + 1);
                        break;
                    }
                    case 4:
                        pars.connName = value;
                        break;
                }
            }
    }
    pars.connAll = taskType == 10 || taskType == 15;
    pars.withOutFile = taskType == 12;
    if (taskType == 4) {
        std::wstring c;
        for (wchar_t ch : pars.connName)
            if (ch != L'"') c += ch;
        pars.connName = c;
    }
    if (taskType == 12) pars.outFile = Value(L"outfile");
}

std::wstring TScheduleObj::Value(const std::wstring& name) const {
    for (const auto& [n, v] : parList)
        if (EqualAsciiText(n, name)) return v;
    return {};
}

bool TScheduleObj::HasLine(const std::wstring& name) const {
    for (const auto& l : parList)
        if (EqualAsciiText(l.first, name)) return true;
    return false;
}

std::wstring TScheduleObj::Text() const {
    std::wstring t;
    for (const auto& [n, v] : parList) {
        if (!t.empty()) t += L"\r\n";
        t += n;
        if (!v.empty() || !IsVerb(n)) t += L"=" + v;
    }
    return t;
}

std::wstring TScheduleObj::TaskCaption() const { return taskType ? TaskTypes[taskType - 1].caption : L""; }

std::wstring TScheduleObj::ConnectionColumn() const {
    if (taskType == 10 || taskType == 15) return pars.connName.empty() ? L"All connections" : pars.connName;
    if (taskType == 12 || taskType == 13 || taskType == 14) {
        const std::wstring src = Value(L"srcconn"), dst = Value(L"dstconn");
        return EqualAsciiText(src, dst) ? src : src + L"; " + dst;
    }
    return Value(L"conn");
}

std::wstring TScheduleObj::DataFileColumn() const { return taskType == 12 ? Value(L"outfile") : dataFile; }

bool TScheduleObj::CanEdit() const {
    switch (taskType) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 11:
        case 14:
            return true;
        default:
            return false;
    }
}

void TScheduleObj::ApplyConnection() {
    if (taskType == 10 || taskType == 15) {
        const std::wstring cmd = CmdLineVerbs[taskType - 1];
        // The command's line takes the connection; a bare line runs for every connection.
        bool set = false;
        for (auto& l : parList)
            if (EqualAsciiText(l.first, cmd)) {
                l.second = set ? l.second : pars.connName;
                set = true;
            }
        if (!set) parList.insert(parList.begin(), {cmd, pars.connName});
        return;
    }
    if (taskType == 12) {
        pars.connName = pars.outFile;
        for (auto& l : parList)
            if (EqualAsciiText(l.first, L"outfile")) l.second = pars.outFile;
        return;
    }
    if (pars.connName.empty()) return;
    for (auto& l : parList)
        if (EqualAsciiText(l.first, L"conn")) l.second = pars.connName;
}

void TScheduleObj::SealSecrets() {
    for (auto& l : parList)
        if (EqualAsciiText(l.first, L"smtppsw") && !l.second.empty() && l.second.rfind(L"sealed:", 0) != 0)
            l.second = SealedJobSecret(l.second);
}

std::wstring CleanTaskName(const std::wstring& typed) {
    std::wstring n;
    for (wchar_t c : typed)
        if (c >= 32 && std::wstring(L"\\/:*?\"<>|").find(c) == std::wstring::npos) n += c;
    const size_t b = n.find_first_not_of(L" ."), e = n.find_last_not_of(L" .");
    return b == std::wstring::npos ? std::wstring() : n.substr(b, e - b + 1);
}

} // namespace qv
