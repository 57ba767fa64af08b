#include <windows.h>

#include <cstdio>
#include <string>

#include "host/launch.h"

namespace host {

bool CanRunTool(std::string&) { return true; }

bool RunTool(const std::u16string& exe16, std::string& error) {
  const std::wstring exe(exe16.begin(), exe16.end());
  const std::size_t slash = exe.find_last_of(L"\\/");
  const std::wstring dir = slash == std::wstring::npos ? L"." : exe.substr(0, slash);
  std::wstring cmd = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                      &si, &pi)) {
    error = "cannot start Kelvo.exe (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  const BOOL got = GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  if (!got) {
    error = "lost Kelvo.exe (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  if (code == 1) {
    // Kelvo's own failure: it told the user (a result it could not write, memory that ran
    // short) and left the hand-over file as it was.
    error = "Kelvo.exe could not finish and told the user why (exit code 1); the drawing is "
            "untouched";
    return false;
  }
  if (code != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(code));
    error = std::string(code >= 0xC0000000u ? "Kelvo.exe crashed (exception " :
                                              "Kelvo.exe ended abnormally (exit code ") +
            buf + "); the drawing is untouched";
    return false;
  }
  return true;
}

}  // namespace host

namespace host {

// No converter is expected on Windows: the SVG opens in any browser.
bool ConvertToPng(const std::u16string&, const std::u16string&, std::string&) { return false; }

std::u16string AbsolutePath(const std::u16string& path) {
  const std::wstring p(path.begin(), path.end());
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(p.c_str(), MAX_PATH * 4, buf, nullptr);
  if (n == 0 || n >= MAX_PATH * 4) return path;
  return std::u16string(buf, buf + n);
}

}  // namespace host
