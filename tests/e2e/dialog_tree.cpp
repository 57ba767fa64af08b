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
//   focus|class|text|first,last   the window that has the keyboard focus (an edit box: its
//                      selection)
//   ime|class|text|N   for each control: 1 where it has an input context (ImmGetContext), so
//                      that the input method editor can be switched on there, 0 where not, ?
//                      where it could not be told. Only the dialog's own process can ask, so
//                      ime_probe.dll, beside this program, is hooked into the dialog's thread
//                      to ask there.
//   dpi|N              the dialog's dpi
//   font|H             the height of the dialog's font (LOGFONT lfHeight: negative, the
//                      character height), as its first edit box has it
//   caption|W|A        the width of the window's caption text in the caption font, and the
//                      room for it between the icon and the caption buttons
//   fit|class|text|W|A for each button and label with text: its text's width in the dialog's
//                      font (to the end of its ink) and the room its window has for it
// It is per-monitor dpi aware itself, so every number is in the display's own pixels.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "window_text.h"

namespace {

using e2e::Class;
using e2e::Text;
using e2e::Utf8;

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

template <class F>
F User32(const char* name) {
  FARPROC p = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

void BeDpiAware() {
  const auto context = User32<BOOL(WINAPI*)(HANDLE)>("SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else _PER_MONITOR_AWARE
  if (context != nullptr &&
      (context(reinterpret_cast<HANDLE>(-4)) || context(reinterpret_cast<HANDLE>(-3))))
    return;
  SetProcessDPIAware();
}

int DpiOf(HWND h) {
  if (const auto get = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow")) {
    if (const UINT dpi = get(h)) return static_cast<int>(dpi);
  }
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

int Metric(int index, int dpi) {
  if (const auto get = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi"))
    return get(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

// The width of a text drawn in a font, without the "&" that marks an accelerator, to the
// right edge of its last character's ink (a full-width colon leaves half its advance blank).
int TextWidth(const std::wstring& text, const LOGFONTW& lf, bool prefix) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | (prefix ? 0u : static_cast<UINT>(DT_NOPREFIX)));
  ABC abc{};
  if (!text.empty() && GetCharABCWidthsW(dc, text.back(), text.back(), &abc) && abc.abcC > 0)
    r.right -= abc.abcC;
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return r.right - r.left;
}

// The dialog's font face, from its table.
const wchar_t kFace[] = L"Tahoma";

LOGFONTW Font(int height) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, kFace, LF_FACESIZE);
  return lf;
}

// Another process's font object cannot be read, so the font of an edit box is found from what
// the box shows of it: the height of its line (EM_GETRECT) and where each character of its text
// starts (EM_POSFROMCHAR). Of the heights of the dialog's face, those that put every character
// where the box puts it and give the same line; the box's font is the one when exactly one does.
std::vector<int> FontCandidates(HWND edit) {
  const std::wstring text = Text(edit);
  std::vector<int> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    DWORD_PTR pos = 0;
    if (SendMessageTimeoutW(edit, EM_POSFROMCHAR, i, 0, SMTO_ABORTIFHUNG, 3000, &pos) == 0)
      return {};
    starts.push_back(static_cast<short>(LOWORD(pos)));
  }
  RECT format{};
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format), SMTO_ABORTIFHUNG,
                      3000, &ignored);
  std::vector<int> found;
  HDC dc = GetDC(nullptr);
  for (int height = 4; height <= 120; ++height) {
    const LOGFONTW lf = Font(-height);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    bool same = format.bottom - format.top == tm.tmHeight;
    for (std::size_t i = 1; same && i < text.size(); ++i) {
      SIZE sz{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(i), &sz);
      same = starts[i] - starts[0] == sz.cx;
    }
    if (same) found.push_back(-height);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
  return found;
}

void Collect(HWND h, std::vector<HWND>& out) {
  for (HWND c = GetWindow(h, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    Collect(c, out);
  }
}

// Whether each control has an input context, as ime_probe.dll tells it from inside the dialog's
// process (see there).
std::string InputContexts(HWND h) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dll(path, n);
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"ime_probe.dll";
  HMODULE module = LoadLibraryW(dll.c_str());
  const auto proc = module != nullptr
                        ? reinterpret_cast<HOOKPROC>(
                              reinterpret_cast<void (*)()>(GetProcAddress(module, "ProbeHook")))
                        : nullptr;
  HHOOK hook = proc != nullptr
                   ? SetWindowsHookExW(WH_CALLWNDPROC, proc, module,
                                       GetWindowThreadProcessId(h, nullptr))
                   : nullptr;
  if (hook != nullptr) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(h, RegisterWindowMessageW(L"KelvoImeProbe"), 0, 0, SMTO_ABORTIFHUNG,
                        5000, &ignored);
    UnhookWindowsHookEx(hook);
  }
  std::vector<HWND> all;
  Collect(h, all);
  std::string out;
  for (HWND c : all) {
    const auto mark = reinterpret_cast<INT_PTR>(GetPropW(c, L"KelvoIme"));
    out += "ime|" + Describe(c) + "|" + (mark == 1 ? "0" : mark == 2 ? "1" : "?") + "\n";
  }
  return out;
}

// Caption, font and the room of every text, as described above.
std::string Fits(HWND h) {
  const int dpi = DpiOf(h);
  std::string out = "dpi|" + std::to_string(dpi) + "\n";
  std::vector<HWND> all;
  Collect(h, all);
  // The heights that every edit box agrees with.
  std::vector<int> heights;
  bool first = true;
  for (HWND c : all) {
    if (lstrcmpiW(Class(c).c_str(), L"Edit") != 0) continue;
    const std::vector<int> these = FontCandidates(c);
    std::vector<int> both;
    for (int v : these)
      if (first || std::find(heights.begin(), heights.end(), v) != heights.end()) both.push_back(v);
    heights = both;
    first = false;
  }
  const bool haveFont = heights.size() == 1;
  const LOGFONTW lf = Font(haveFont ? heights.front() : 0);
  out += "font|";
  if (heights.empty()) out += "?";
  for (std::size_t i = 0; i < heights.size(); ++i)
    out += (i ? "," : "") + std::to_string(heights[i]);
  out += "\n";

  // The caption as the frame lays it out: the frame, the small icon and a gap at the left,
  // the close, maximise and minimise boxes at the right.
  NONCLIENTMETRICSW nc{};
  nc.cbSize = sizeof nc;
  const auto forDpi =
      User32<BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT)>("SystemParametersInfoForDpi");
  if (forDpi == nullptr ||
      !forDpi(SPI_GETNONCLIENTMETRICS, sizeof nc, &nc, 0, static_cast<UINT>(dpi)))
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof nc, &nc, 0);
  RECT wr{}, cr{};
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  const int border = ((wr.right - wr.left) - cr.right) / 2;
  const int room = (wr.right - wr.left) - 2 * border - (Metric(SM_CXSMICON, dpi) + 4) -
                   3 * (Metric(SM_CXSIZE, dpi) + 1);
  out += "caption|" + std::to_string(TextWidth(Text(h), nc.lfCaptionFont, false)) + "|" +
         std::to_string(room) + "\n";

  for (HWND c : all) {
    const std::wstring cls = Class(c), text = Text(c);
    const bool button = lstrcmpiW(cls.c_str(), L"Button") == 0;
    if (text.empty() || (!button && lstrcmpiW(cls.c_str(), L"Static") != 0)) continue;
    RECT r{};
    GetClientRect(c, &r);
    int width = r.right;
    const auto type = GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK;
    if (button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON))
      width -= Metric(SM_CXMENUCHECK, dpi) + 4;  // the round box and its gap
    if (button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
      width -= 2 * (Metric(SM_CXEDGE, dpi) + 2);  // the button's edges
    out += "fit|" + Utf8(cls) + "|" + Utf8(text) + "|" +
           (haveFont ? std::to_string(TextWidth(text, lf, true)) : std::string("?")) + "|" +
           std::to_string(width) + "\n";
  }
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  BeDpiAware();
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
    const HWND focus = FocusOf(h);
    DWORD selFirst = 0, selLast = 0;
    if (focus != nullptr && lstrcmpiW(Class(focus).c_str(), L"Edit") == 0) {
      // The result holds both ends; pointers would not cross the process boundary.
      DWORD_PTR sel = 0;
      SendMessageTimeoutW(focus, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 3000, &sel);
      selFirst = LOWORD(sel);
      selLast = HIWORD(sel);
    }
    out += "focus|" + Describe(focus) + "|" + std::to_string(selFirst) + "," +
           std::to_string(selLast) + "\n";
    out += InputContexts(h);
    out += Fits(h);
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
