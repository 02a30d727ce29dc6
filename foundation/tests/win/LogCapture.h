// Records what the log unit writes and the boxes it would show, and puts the process-wide log
// state back afterwards.
#pragma once
#include <string>
#include <vector>

#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"

namespace qv {

class TLogCapture {
public:
    TLogCapture() : FSaved(SysSeams()), FErr(ErrHandling), FCount(ExcCount), FFlood(ExcFloodProc) {
        Lines().clear();
        Boxes().clear();
        SysSeams().appendToFile = [](const std::wstring&, const std::string& bytes) {
            Lines().push_back(bytes);
            return true;
        };
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            Boxes().push_back(text);
            return 1;
        };
        SysSeams().findLogErrorProc = [](const std::wstring&) -> TLogErrorProc { return nullptr; };
        ErrHandling = ehNormal;
        ExcCount = 0;
        ExcFloodProc = nullptr;
    }
    ~TLogCapture() {
        SysSeams() = FSaved;
        ErrHandling = FErr;
        ExcCount = FCount;
        ExcFloodProc = FFlood;
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // The entry texts (what follows the date and the executable name), without the line end.
    static std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (const std::string& l : Lines()) {
            std::size_t t1 = l.find('\t'), t2 = t1 == std::string::npos ? t1 : l.find('\t', t1 + 1);
            std::string text = t2 == std::string::npos ? l : l.substr(t2 + 1);
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
            out.push_back(text);
        }
        return out;
    }
    static std::vector<std::wstring>& Boxes() {
        static std::vector<std::wstring> b;
        return b;
    }

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> l;
        return l;
    }
    TSysSeams FSaved;
    TErrorHandling FErr;
    int FCount;
    TExcFloodProc FFlood;
};

} // namespace qv
