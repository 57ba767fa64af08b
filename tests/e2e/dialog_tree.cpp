// Test-only: prints the control tree of the running dialog, so the end-to-end test can check
// the layout against its table. Usage: dialog_tree.exe TITLE [OUTFILE]
// It must run on the same desktop as the dialog (under Wine: the same `explorer /desktop=NAME`).
// It waits (up to ten seconds) until the dialog is visible and one of its controls has the
// focus: from then on, keys typed at the dialog reach that control, which is what a test that
// drives the dialog from outside has to wait for.
// Started through explorer its standard output goes nowhere, hence OUTFILE: written as
// OUTFILE.tmp and then renamed, so whoever waits for OUTFILE never reads half of it.
//
// Output, UTF-8, one line per window, depth-first in Z order (the tab order of a dialog):
//   depth|class|text|left,top|width,height|style hex|exstyle hex|check
// Positions are relative to the parent's client area; the top window gives its client size.
// check is BM_GETCHECK for buttons, "-" for everything else. Then:
//   client|x,y         screen position of the top window's client origin
//   window|l,t,r,b     the top window's rectangle on the screen, its frame included
//   work|l,t,r,b       the work area of the monitor the top window is on
//   tab|class|text     the dialog manager's Tab walk, from the first tab stop, once round
//   focus|class|text   the window that has the keyboard focus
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

// GetWindowText of another process's edit box gives the text it was created with, not what it
// holds now; WM_GETTEXT asks the control itself. The timeout keeps a hung dialog from hanging us.
std::wstring Text(HWND h) {
  wchar_t buf[512] = {};
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(h, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                          3000, &got) == 0)
    return L"<no answer>";
  buf[511] = L'\0';
  return buf;
}

std::wstring Class(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

std::string Check(HWND h) {
  if (lstrcmpiW(Class(h).c_str(), L"Button") != 0) return "-";
  DWORD_PTR state = 0;
  if (SendMessageTimeoutW(h, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 3000, &state) == 0) return "?";
  return std::to_string(state);
}

void Print(std::string& out, HWND h, int depth) {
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
  char line[1400];
  std::snprintf(line, sizeof line, "%d|%s|%s|%ld,%ld|%d,%d|%08lx|%08lx|%s\n", depth,
                Utf8(Class(h)).c_str(), Utf8(Text(h)).c_str(), tl.x, tl.y, w, hgt,
                static_cast<unsigned long>(GetWindowLongPtrW(h, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongPtrW(h, GWL_EXSTYLE)), Check(h).c_str());
  out += line;
  for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    Print(out, c, depth + 1);
}

std::string Corners(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::string Describe(HWND h) { return h ? Utf8(Class(h)) + "|" + Utf8(Text(h)) : "|"; }

HWND FocusOf(HWND dialog) {
  GUITHREADINFO gti{};
  gti.cbSize = sizeof gti;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gti)) return nullptr;
  return gti.hwndFocus;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dialog_tree TITLE [OUTFILE]\n");
    return 2;
  }
  HWND h = nullptr;
  for (int i = 0; i < 100; ++i) {
    if (h == nullptr || !IsWindow(h)) h = FindWindowW(nullptr, argv[1]);
    if (h != nullptr && IsWindowVisible(h)) {
      HWND focus = FocusOf(h);
      if (focus != nullptr && IsChild(h, focus)) break;
    }
    Sleep(100);
  }
  std::string out;
  if (h == nullptr) {
    out = "error|window not found\n";
  } else {
    Print(out, h, 0);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    out += "client|" + std::to_string(origin.x) + "," + std::to_string(origin.y) + "\n";
    RECT r{};
    GetWindowRect(h, &r);
    out += "window|" + Corners(r) + "\n";
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &mi);
    out += "work|" + Corners(mi.rcWork) + "\n";
    HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
    HWND cur = first;
    for (int i = 0; cur != nullptr && i < 64; ++i) {
      out += "tab|" + Describe(cur) + "\n";
      cur = GetNextDlgTabItem(h, cur, FALSE);
      if (cur == first) break;
    }
    out += "focus|" + Describe(FocusOf(h)) + "\n";
  }
  if (argc < 3) {
    std::fputs(out.c_str(), stdout);
    return h == nullptr ? 1 : 0;
  }
  const std::wstring target = argv[2];
  const std::wstring tmp = target + L".tmp";
  HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  CloseHandle(f);
  if (!ok || written != out.size() ||
      !MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(tmp.c_str());
    return 3;
  }
  return h == nullptr ? 1 : 0;
}
