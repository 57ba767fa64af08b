// Test-only: prints the control tree of the running dialog, so the end-to-end test can check
// the layout against its table. Usage: inspect_dialog.exe TITLE
// One line per window, depth-first in Z order (the tab order of a dialog):
//   depth|class|text|left,top|width,height|style hex|exstyle hex
// Positions are relative to the parent's client area; the top window gives its client size.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring Text(HWND h) {
  wchar_t buf[512] = {};
  GetWindowTextW(h, buf, 512);
  return buf;
}

std::wstring Class(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

void Print(HWND h, int depth) {
  RECT r{};
  GetWindowRect(h, &r);
  POINT tl{r.left, r.top};
  HWND parent = GetParent(h);
  if (depth > 0 && parent != nullptr) ScreenToClient(parent, &tl);
  int w = r.right - r.left;
  int hgt = r.bottom - r.top;
  if (depth == 0) {
    RECT c{};
    GetClientRect(h, &c);
    w = c.right;
    hgt = c.bottom;
  }
  std::printf("%d|%s|%s|%ld,%ld|%d,%d|%08lx|%08lx\n", depth, Utf8(Class(h)).c_str(),
              Utf8(Text(h)).c_str(), tl.x, tl.y, w, hgt,
              static_cast<unsigned long>(GetWindowLongPtrW(h, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongPtrW(h, GWL_EXSTYLE)));
  for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    Print(c, depth + 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: inspect_dialog TITLE\n");
    return 2;
  }
  HWND h = nullptr;
  for (int i = 0; i < 100 && h == nullptr; ++i) {
    h = FindWindowW(nullptr, argv[1]);
    if (h == nullptr) Sleep(100);
  }
  if (h == nullptr) {
    std::fprintf(stderr, "window not found\n");
    return 1;
  }
  Print(h, 0);
  HWND focus = nullptr;
  GUITHREADINFO gti{};
  gti.cbSize = sizeof gti;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gti)) focus = gti.hwndFocus;
  std::printf("focus|%s|%s\n", focus ? Utf8(Class(focus)).c_str() : "",
              focus ? Utf8(Text(focus)).c_str() : "");
  return 0;
}
