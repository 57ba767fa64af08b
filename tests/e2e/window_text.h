// What the test-only Win32 programs read off another process's windows: a window's class and
// its text, and UTF-8 for their reports.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

inline std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// GetWindowText of another process's edit box gives the text it was created with, not what it
// holds now; WM_GETTEXT asks the control itself. The timeout keeps a hung dialog from hanging us.
inline std::wstring Text(HWND h) {
  wchar_t buf[2048] = {};
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(h, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                          3000, &got) == 0)
    return L"<no answer>";
  buf[2047] = L'\0';
  return buf;
}

inline std::wstring Class(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

}  // namespace e2e
