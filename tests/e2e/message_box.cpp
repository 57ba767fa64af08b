// Test-only: reads the message box that Kelvo.exe shows and answers it as a user would.
// Usage: message_box.exe OUTFILE [SECONDS [TITLE BUTTON]]
// It must run on the same desktop as Kelvo.exe. With TITLE and BUTTON it first clicks the push
// button of that caption in the window of that title (waiting for it as below), as the button
// itself tells its dialog of a click: the keyboard's focus plays no part. It waits (up to
// SECONDS, ten by default) for a
// visible message box (a window of the system's dialog class with a static text) and writes,
// UTF-8, to OUTFILE (first as OUTFILE.tmp, then renamed, so whoever waits never reads half):
//   caption|<the message box's caption>
//   owner|<the caption of the window that owns it, empty for none>
//   text|<its text, each line end written as \n>
//   icon|<1 when it shows an icon>
//   button|<the caption of each push button>
// and then presses its OK button. Without a message box it writes "error|no message box".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "window_text.h"

namespace {

using e2e::Class;
using e2e::Text;
using e2e::Utf8;

struct Box {
  HWND dialog = nullptr;
  std::wstring text;
  bool icon = false;
  std::vector<std::wstring> buttons;
  HWND ok = nullptr;
};

BOOL CALLBACK ChildProc(HWND h, LPARAM l) {
  Box& b = *reinterpret_cast<Box*>(l);
  const std::wstring cls = Class(h);
  if (lstrcmpiW(cls.c_str(), L"Static") == 0) {
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    if ((style & SS_TYPEMASK) == SS_ICON) {
      b.icon = true;
    } else {
      const std::wstring t = Text(h);
      if (!t.empty()) b.text += (b.text.empty() ? L"" : L"\n") + t;
    }
  } else if (lstrcmpiW(cls.c_str(), L"Button") == 0) {
    b.buttons.push_back(Text(h));
    if (GetDlgCtrlID(h) == IDOK) b.ok = h;
  }
  return TRUE;
}

struct Target {
  std::wstring title, button;
  HWND found = nullptr;
};

BOOL CALLBACK ButtonProc(HWND h, LPARAM l) {
  Target& t = *reinterpret_cast<Target*>(l);
  if (lstrcmpiW(Class(h).c_str(), L"Button") == 0 && Text(h) == t.button) {
    t.found = h;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK DialogProc(HWND h, LPARAM l) {
  Target& t = *reinterpret_cast<Target*>(l);
  if (!IsWindowVisible(h) || Text(h) != t.title || Class(h) == L"#32770") return TRUE;
  EnumChildWindows(h, ButtonProc, l);
  return t.found == nullptr;
}

// The button's own notification, posted: the dialog's answer (a message box of its own) must
// not keep us waiting.
bool Click(const std::wstring& title, const std::wstring& button, int seconds) {
  Target t{title, button};
  for (int waited = 0; waited < seconds * 10 && t.found == nullptr; ++waited) {
    EnumWindows(DialogProc, reinterpret_cast<LPARAM>(&t));
    if (t.found == nullptr) Sleep(100);
  }
  if (t.found == nullptr) return false;
  const auto id = static_cast<WORD>(GetDlgCtrlID(t.found));
  return PostMessageW(GetParent(t.found), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(t.found)) != 0;
}

BOOL CALLBACK TopProc(HWND h, LPARAM l) {
  Box& b = *reinterpret_cast<Box*>(l);
  if (!IsWindowVisible(h) || Class(h) != L"#32770") return TRUE;
  Box found;
  found.dialog = h;
  EnumChildWindows(h, ChildProc, reinterpret_cast<LPARAM>(&found));
  if (found.text.empty()) return TRUE;
  b = found;
  return FALSE;
}

std::string Escaped(const std::wstring& w) {
  std::string s;
  for (const char c : Utf8(w)) {
    if (c == '\r') continue;
    if (c == '\n') {
      s += "\\n";
    } else {
      s.push_back(c);
    }
  }
  return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring out = argv[1];
  const int seconds = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 10;
  if (argc > 4 && !Click(argv[3], argv[4], seconds)) {
    const std::string report = "error|no button to click\n";
    FILE* f = _wfopen(out.c_str(), L"wb");
    if (f != nullptr) {
      std::fwrite(report.data(), 1, report.size(), f);
      std::fclose(f);
    }
    return 1;
  }
  Box box;
  for (int waited = 0; waited < seconds * 10 && box.dialog == nullptr; ++waited) {
    EnumWindows(TopProc, reinterpret_cast<LPARAM>(&box));
    if (box.dialog == nullptr) Sleep(100);
  }
  std::string report;
  if (box.dialog == nullptr) {
    report = "error|no message box\n";
  } else {
    HWND owner = GetWindow(box.dialog, GW_OWNER);
    report += "caption|" + Escaped(Text(box.dialog)) + "\n";
    report += "owner|" + (owner != nullptr ? Escaped(Text(owner)) : std::string()) + "\n";
    report += "text|" + Escaped(box.text) + "\n";
    report += std::string("icon|") + (box.icon ? "1" : "0") + "\n";
    for (const std::wstring& b : box.buttons) report += "button|" + Escaped(b) + "\n";
  }
  const std::wstring tmp = out + L".tmp";
  FILE* f = _wfopen(tmp.c_str(), L"wb");
  if (f == nullptr) return 1;
  std::fwrite(report.data(), 1, report.size(), f);
  std::fclose(f);
  MoveFileExW(tmp.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (box.ok != nullptr) {
    PostMessageW(box.ok, BM_CLICK, 0, 0);
  } else if (box.dialog != nullptr) {
    PostMessageW(box.dialog, WM_COMMAND, IDOK, 0);
  }
  return box.dialog != nullptr ? 0 : 1;
}
