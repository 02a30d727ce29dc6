// Helpers of the render tools: what a device context shows as an uncompressed PNG file, and
// the message pump that lets windows paint meanwhile.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

bool SavePng(const std::wstring& path, HDC dc, int w, int h);
// The screen rectangle r as a PNG file.
bool SaveScreenPng(const std::wstring& path, const RECT& r);
// Dispatches the thread's messages for ms milliseconds.
void PumpMessages(DWORD ms);

} // namespace qv
