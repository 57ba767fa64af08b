// Win32 forms: real windows made with CreateWindowExW, one message loop, and the system's
// dialog manager.
//
// A form is a dialog window: its class has the dialog's extra bytes and its procedure leaves
// everything it does not handle to DefDlgProcW, which keeps the default button (DM_SETDEFID),
// sets the first focus and gives it back on activation, selects an edit box's text when Tab
// enters it and moves the default frame with the focus (WM_NEXTDLGCTL); IsDialogMessageW in the
// loop gives Tab, Enter, Escape and the Alt accelerators. A panel is a child window of another
// class of ours that hands commands and colour requests on to its form. Both are control
// parents, so Tab walks through the controls of every panel in one sequence.
//
// The program is per-monitor dpi aware (its manifest says so): the window lays its controls out
// at its display's dpi, every position and size, the font and the client area scaled from the
// 96-dpi layout, and again when it moves to a display of another dpi (WM_DPICHANGED). The
// functions for this came with Windows 10; where they are missing, Windows 8.1 tells the dpi of
// the window's monitor, and else (older Wine) the screen's dpi stands for the window's.
//
// While the system's high-contrast mode is on (or a dark colour scheme would put its white text
// on our light colours) the form and its panels show the system's colours instead of their own.
//
// Ours are only what the dialog manager cannot express: the arrow keys across radio buttons
// whose tab order alternates with edit boxes (a dialog group would take the edit boxes in),
// and the default frame's return to the default button when the focus leaves a push button
// for another control, since the dialog manager looks the default button up among the
// dialog's own children and ours stand on a panel.
//
// There is no headless form here: a window that cannot be made ends the program.
#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/form.h"
#include "platform/seams.h"

namespace platform {

namespace {

const wchar_t kFormClass[] = L"KelvoForm";
const wchar_t kPanelClass[] = L"KelvoPanel";
constexpr int32_t kFirstCommandId = 100;  // the default button is IDOK, the cancel button IDCANCEL
constexpr UINT kShowDefaultFrame = WM_APP;
// Messages of Windows 10 that older headers may lack.
constexpr UINT kDpiChanged = 0x02E0;        // WM_DPICHANGED
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Without its window the program can do nothing for the user, and nothing of the host's files
// has been touched yet.
[[noreturn]] void NoWindow() { ExitProcess(EXIT_FAILURE); }

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

COLORREF Ref(Color c) { return static_cast<COLORREF>(c); }

std::u16string WindowText(HWND h) {
  const int n = GetWindowTextLengthW(h);
  if (n <= 0) return {};
  std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(h, reinterpret_cast<wchar_t*>(s.data()), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return s;
}

// A radio button is a tab stop only while it is checked, so that Tab enters the group at its
// checked button.
void SetRadioState(HWND h, bool checked) {
  SendMessageW(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  const LONG_PTR tab = WS_TABSTOP;
  const LONG_PTR want = checked ? (style | tab) : (style & ~tab);
  if (want != style) SetWindowLongPtrW(h, GWL_STYLE, want);
}

LRESULT CALLBACK FormProc(HWND h, UINT msg, WPARAM w, LPARAM l);
LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM w, LPARAM l);

// A function of user32 that this Windows may lack; nullptr then.
template <class F>
F User32(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  FARPROC p = user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
  // Through the type that matches every function type.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p));
}

struct DpiFunctions {
  UINT(WINAPI* getDpiForWindow)(HWND) = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) =
      User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  int(WINAPI* getSystemMetricsForDpi)(int, UINT) =
      User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
};

const DpiFunctions& Dpi() {
  static const DpiFunctions functions;
  return functions;
}

// Windows 8.1 tells a monitor's dpi through shcore.dll, loaded from the system's folder only.
using MonitorDpiFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
MonitorDpiFunction MonitorDpi() {
  static const MonitorDpiFunction function = [] {
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC p = shcore != nullptr ? GetProcAddress(shcore, "GetDpiForMonitor") : nullptr;
    return reinterpret_cast<MonitorDpiFunction>(reinterpret_cast<void (*)()>(p));
  }();
  return function;
}

// The dpi of the display the window is on.
int32_t WindowDpi(HWND h) {
  if (Dpi().getDpiForWindow != nullptr) {
    const UINT dpi = Dpi().getDpiForWindow(h);
    if (dpi > 0) return static_cast<int32_t>(dpi);
  } else if (const MonitorDpiFunction monitorDpi = MonitorDpi()) {
    UINT x = 0, y = 0;
    // MDT_EFFECTIVE_DPI: the monitor's dpi with the user's scaling
    if (SUCCEEDED(monitorDpi(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) && y > 0)
      return static_cast<int32_t>(y);
  }
  HDC dc = GetDC(h);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc != nullptr) ReleaseDC(h, dc);
  return dpi > 0 ? dpi : kLayoutDpi;
}

int Metric(int index, int32_t dpi) {
  if (Dpi().getSystemMetricsForDpi != nullptr)
    return Dpi().getSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

// The size of a window of that style around a client area, at that dpi.
SIZE OuterSize(int32_t clientWidth, int32_t clientHeight, HWND h, int32_t dpi) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  const auto ex = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
  RECT rc{0, 0, clientWidth, clientHeight};
  if (Dpi().adjustWindowRectExForDpi == nullptr ||
      !Dpi().adjustWindowRectExForDpi(&rc, style, FALSE, ex, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&rc, style, FALSE, ex);
  return {rc.right - rc.left, rc.bottom - rc.top};
}

bool SystemHighContrast() {
  if (const std::function<bool()> probe = Seam(&Seams::highContrast)) return probe();
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) != FALSE &&
         (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = FormProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;  // a dialog: DefDlgProcW keeps its state there
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = nullptr;  // each window paints its own colour
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = PanelProc;
  wc.cbWndExtra = 0;
  wc.lpszClassName = kPanelClass;
  RegisterClassExW(&wc);
}

}  // namespace

// Everything the window procedures need from the form and its controls.
struct FormNative {
  HFONT font = nullptr;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  std::vector<std::pair<Color, HBRUSH>> brushes;
  int32_t dpi = kLayoutDpi;
  bool systemColors = false;           // the system's colours in place of ours
  HWND tooltip = nullptr;              // the labels' hints, made with the first one
  const Control* settingText = nullptr;  // its change is the program's, not the user's
  Control* firstFocus = nullptr;         // the focus chosen before the window was seen

  static FormNative& Of(const Form& f) { return *static_cast<FormNative*>(f.native_); }
  static Form* FormOf(HWND h) {
    return reinterpret_cast<Form*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  }
  static HWND Hwnd(const Form& f) { return static_cast<HWND>(f.handle_); }
  static HWND Hwnd(const Control& c) { return static_cast<HWND>(c.handle_); }

  static Control* ControlOf(const Form& f, HWND h) {
    if (h == nullptr) return nullptr;
    for (const auto& c : f.controls_)
      if (c->handle_ == h) return c.get();
    return nullptr;
  }
  static Control* ControlById(const Form& f, int32_t id) {
    for (const auto& c : f.controls_)
      if (c->id_ == id) return c.get();
    return nullptr;
  }

  HBRUSH Brush(Color c) {
    for (const auto& [colour, brush] : brushes)
      if (colour == c) return brush;
    HBRUSH b = CreateSolidBrush(Ref(c));
    brushes.emplace_back(c, b);
    return b;
  }

  // The colour a control shows behind itself: its own, else its parent's, else the form's;
  // the system's (kDefaultColor) while the system's colours are wanted.
  static Color Background(const Form& f, const Control* c) {
    if (Of(f).systemColors) return kDefaultColor;
    for (; c != nullptr; c = c->parent_)
      if (c->color_ != kDefaultColor) return c->color_;
    return f.color_;
  }

  // Whether our own colours give way to the system's: asked when the window is made and when
  // the system's settings or colours change.
  static void ChooseColors(Form& f) {
    const bool highContrast = SystemHighContrast();
    const Color text = static_cast<Color>(GetSysColor(COLOR_WINDOWTEXT));
    bool system = UseSystemColors(highContrast, text, f.color_);
    for (const auto& c : f.controls_)
      system =
          system || (c->color_ != kDefaultColor && UseSystemColors(highContrast, text, c->color_));
    Of(f).systemColors = system;
  }

  static void RedrawAll(const Form& f) {
    RedrawWindow(Hwnd(f), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  // Where a control stands at that dpi.
  static LayoutRect Place(const Form& f, const Control& c, int32_t dpi) {
    const Control* p = c.parent_;
    return ScaleForDpi(LayoutRect{c.left_, c.top_, c.width_, c.height_},
                       p != nullptr ? p->width_ : f.clientWidth_,
                       p != nullptr ? p->height_ : f.clientHeight_, dpi);
  }

  // The layout at the window's dpi: the font, every control's place, the icons; the window
  // itself around the scaled client area unless the system gives its rectangle.
  static void Layout(Form& f, int32_t dpi, bool sizeWindow) {
    FormNative& n = Of(f);
    n.dpi = dpi;
    HFONT old = n.font;
    n.font = CreateFontW(-ScaleForDpi(f.fontHeight_, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                         FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, W(f.fontName_));
    const auto font = reinterpret_cast<WPARAM>(n.font);
    SendMessageW(Hwnd(f), WM_SETFONT, font, FALSE);
    for (const auto& c : f.controls_) {
      HWND ch = Hwnd(*c);
      if (ch == nullptr) continue;
      const LayoutRect r = Place(f, *c, dpi);
      SetWindowPos(ch, nullptr, r.left, r.top, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessageW(ch, WM_SETFONT, font, FALSE);
    }
    if (old != nullptr) DeleteObject(old);
    LoadIcons(f, dpi);
    if (sizeWindow) SizeWindow(f);
    RedrawAll(f);
  }

  // The window's size around the scaled client area, where it stands. Should the frame turn
  // out other than the system said, the client area is put right by the difference.
  static void SizeWindow(Form& f) {
    HWND h = Hwnd(f);
    const int32_t dpi = Of(f).dpi;
    const int32_t cw = ScaleForDpi(f.clientWidth_, dpi), ch = ScaleForDpi(f.clientHeight_, dpi);
    SIZE outer = OuterSize(cw, ch, h, dpi);
    for (int attempt = 0; attempt < 2; ++attempt) {
      SetWindowPos(h, nullptr, 0, 0, outer.cx, outer.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      RECT rc;
      GetClientRect(h, &rc);
      if (rc.right == cw && rc.bottom == ch) break;
      outer.cx += cw - rc.right;
      outer.cy += ch - rc.bottom;
    }
    KeepSize(f);
  }

  static void KeepSize(Form& f) {
    RECT rc;
    GetWindowRect(Hwnd(f), &rc);
    f.width_ = rc.right - rc.left;
    f.height_ = rc.bottom - rc.top;
  }

  static void LoadIcons(Form& f, int32_t dpi) {
    if (f.iconId_ == 0) return;
    FormNative& n = Of(f);
    HICON oldBig = n.iconBig, oldSmall = n.iconSmall;
    const auto load = [&f](int32_t cx, int32_t cy) {
      return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(f.iconId_), IMAGE_ICON,
                                           cx, cy, 0));
    };
    n.iconBig = load(Metric(SM_CXICON, dpi), Metric(SM_CYICON, dpi));
    n.iconSmall = load(Metric(SM_CXSMICON, dpi), Metric(SM_CYSMICON, dpi));
    HWND h = Hwnd(f);
    if (n.iconBig != nullptr)
      SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(n.iconBig));
    if (n.iconSmall != nullptr)
      SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(n.iconSmall));
    if (oldBig != nullptr) DestroyIcon(oldBig);
    if (oldSmall != nullptr) DestroyIcon(oldSmall);
  }

  static void Paint(const Form& f, const Control* panel, HWND h, HDC dc, bool background,
                    bool bevel) {
    RECT rc;
    GetClientRect(h, &rc);
    const Color c = Background(f, panel);
    if (background) {
      if (c == kDefaultColor) {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
      } else {
        FillRect(dc, &rc, Of(f).Brush(c));
      }
    }
    // A panel has a raised one-pixel bevel.
    if (bevel && panel != nullptr) DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
  }

  static LRESULT ControlColour(Form& f, UINT msg, HWND ctl, HDC dc) {
    const Control* c = ControlOf(f, ctl);
    if (c == nullptr)
      return DefWindowProcW(Hwnd(f), msg, reinterpret_cast<WPARAM>(dc),
                            reinterpret_cast<LPARAM>(ctl));
    const Color bg = Background(f, c);
    const auto* label = dynamic_cast<const Label*>(c);
    if (!Of(f).systemColors && label != nullptr && label->TextColor() != kDefaultColor) {
      SetTextColor(dc, Ref(label->TextColor()));
    } else {
      SetTextColor(dc, GetSysColor(Of(f).systemColors ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    }
    if (bg == kDefaultColor) {
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    SetBkColor(dc, Ref(bg));
    return reinterpret_cast<LRESULT>(Of(f).Brush(bg));
  }

  // After a change of focus, once the dialog manager is done with it: where the focus is on no
  // push button, the default button shows the default frame and no other button does. (The
  // dialog manager takes the frame from the push button the focus leaves, but looks for the
  // default button among the dialog's own children only, and ours stand on a panel; a click
  // that moves the focus does not reach it at all.)
  static void ShowDefaultFrame(const Form& f) {
    const HWND focus = GetFocus();
    for (const auto& c : f.controls_)
      if (c->kind_ == ControlKind::Button && c->handle_ == focus) return;
    for (const auto& c : f.controls_) {
      const auto* b = dynamic_cast<const Button*>(c.get());
      if (b == nullptr) continue;
      const LONG_PTR want = b->IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      if ((GetWindowLongPtrW(Hwnd(*b), GWL_STYLE) & BS_TYPEMASK) != want)
        SendMessageW(Hwnd(*b), BM_SETSTYLE, static_cast<WPARAM>(want), TRUE);
    }
  }

  // The dialog manager sends the default button's id for Enter where no push button has the
  // focus, and IDCANCEL, the cancel button's id, for Escape.
  static void Command(Form& f, WPARAM w) {
    const int32_t id = LOWORD(w);
    const UINT code = HIWORD(w);
    if (code == EN_SETFOCUS || code == BN_SETFOCUS) {
      PostMessageW(Hwnd(f), kShowDefaultFrame, 0, 0);
      return;
    }
    // The edit box's text changed; by the user unless SetText is at work.
    if (code == EN_CHANGE) {
      auto* e = dynamic_cast<Edit*>(ControlById(f, id));
      if (e == nullptr || Of(f).settingText == e) return;
      if (auto handler = e->OnChange) handler();
      return;
    }
    if (code != BN_CLICKED) return;
    Control* c = ControlById(f, id);
    if (auto* b = dynamic_cast<Button*>(c)) {
      b->Click();
    } else if (auto* r = dynamic_cast<RadioButton*>(c)) {
      r->Click();
    }
  }

  // Arrow keys on a radio button move the check through its group, in tab order.
  static bool RadioArrow(Form& f, const MSG& m) {
    if (m.message != WM_KEYDOWN) return false;
    const bool next = m.wParam == VK_RIGHT || m.wParam == VK_DOWN;
    const bool prev = m.wParam == VK_LEFT || m.wParam == VK_UP;
    if (!next && !prev) return false;
    auto* radio = dynamic_cast<RadioButton*>(ControlOf(f, m.hwnd));
    if (radio == nullptr) return false;
    std::vector<RadioButton*> group;
    for (const auto& c : f.controls_) {
      auto* r = dynamic_cast<RadioButton*>(c.get());
      if (r != nullptr && r->parent_ == radio->parent_) group.push_back(r);
    }
    std::stable_sort(group.begin(), group.end(), [](const RadioButton* a, const RadioButton* b) {
      return a->TabOrder() < b->TabOrder();
    });
    const auto it = std::find(group.begin(), group.end(), radio);
    const std::size_t i = static_cast<std::size_t>(it - group.begin());
    const std::size_t n = group.size();
    RadioButton* target = group[next ? (i + 1) % n : (i + n - 1) % n];
    target->SetFocus();
    target->Click();
    return true;
  }

  static void CreateChildren(Form& f, const Control* parent, HWND parentHwnd) {
    // Windows walk the tab stops in creation order, so the tab stops come first, in their
    // order, then the rest in the order of the table.
    std::vector<Control*> kids;
    for (const auto& c : f.controls_)
      if (c->parent_ == parent) kids.push_back(c.get());
    std::stable_sort(kids.begin(), kids.end(), [](const Control* a, const Control* b) {
      const int32_t ka = a->tabOrder_ < 0 ? INT32_MAX : a->tabOrder_;
      const int32_t kb = b->tabOrder_ < 0 ? INT32_MAX : b->tabOrder_;
      return ka < kb;
    });
    for (Control* c : kids) {
      const wchar_t* cls = L"STATIC";
      DWORD style = WS_CHILD | WS_VISIBLE;
      DWORD ex = 0;
      switch (c->kind_) {
        case ControlKind::Panel:
          cls = kPanelClass;
          style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
          ex = WS_EX_CONTROLPARENT;
          break;
        case ControlKind::Button: {
          const auto* b = static_cast<const Button*>(c);
          cls = L"BUTTON";
          style |= WS_TABSTOP | WS_GROUP | BS_NOTIFY;
          style |= static_cast<DWORD>(b->IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
          break;
        }
        case ControlKind::RadioButton:
          // Checked and unchecked by hand: the group is the parent's radio buttons, and only
          // the checked one is a tab stop.
          cls = L"BUTTON";
          style |= WS_GROUP | BS_NOTIFY | BS_RADIOBUTTON;
          if (c->checked_) style |= WS_TABSTOP;
          break;
        case ControlKind::Edit:
          cls = L"EDIT";
          style |= WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL;
          ex = WS_EX_CLIENTEDGE;
          break;
        case ControlKind::Label: {
          const auto* lb = static_cast<const Label*>(c);
          // A label never wraps its text onto a second line.
          style |= static_cast<DWORD>(lb->Alignment() == TextAlign::Center ? SS_CENTER
                                                                           : SS_LEFTNOWORDWRAP);
          style |= SS_NOTIFY;  // mouse moves reach it, for its hint
          break;
        }
      }
      const LayoutRect r = Place(f, *c, Of(f).dpi);
      HWND h = CreateWindowExW(ex, cls, W(c->text_), style, r.left, r.top, r.width, r.height,
                               parentHwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(c->id_)), Instance(),
                               nullptr);
      if (h == nullptr) NoWindow();
      c->handle_ = h;
      if (c->kind_ == ControlKind::Panel)
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&f));
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Of(f).font), FALSE);
      if (c->kind_ == ControlKind::RadioButton) SetRadioState(h, c->checked_);
      if (const auto* e = dynamic_cast<const Edit*>(c);
          e != nullptr && e->Ime() == ImeMode::Disabled)
        ImmAssociateContext(h, nullptr);
      if (c->kind_ == ControlKind::Panel) CreateChildren(f, c, h);
    }
  }
};

namespace {

LRESULT CALLBACK FormProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  Form* f = FormNative::FormOf(h);
  if (f == nullptr) return DefDlgProcW(h, msg, w, l);
  switch (msg) {
    case WM_COMMAND:
      FormNative::Command(*f, w);
      return 0;
    case kShowDefaultFrame:
      FormNative::ShowDefaultFrame(*f);
      return 0;
    case WM_CTLCOLORDLG:  // the dialog manager erases the form with it
      if (FormNative::Background(*f, nullptr) == kDefaultColor) break;
      return reinterpret_cast<LRESULT>(FormNative::Of(*f).Brush(f->GetColor()));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return FormNative::ControlColour(*f, msg, reinterpret_cast<HWND>(l),
                                       reinterpret_cast<HDC>(w));
    case WM_CLOSE:  // close box, system menu, Alt+F4: a close of the form, not a Cancel
      f->Close();
      return 0;
    case WM_SETFOCUS: {
      // The first activation gives the focus to the control chosen while the form was shown,
      // where the dialog manager would take the first tab stop.
      FormNative& n = FormNative::Of(*f);
      if (n.firstFocus == nullptr) break;
      Control* first = std::exchange(n.firstFocus, nullptr);
      SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FormNative::Hwnd(*first)), TRUE);
      return 0;
    }
    case kGetDpiScaledSize: {  // the size we want at the new dpi, so the system suggests it
      auto* size = reinterpret_cast<SIZE*>(l);
      const auto dpi = static_cast<int32_t>(w);
      *size = OuterSize(ScaleForDpi(f->ClientWidth(), dpi), ScaleForDpi(f->ClientHeight(), dpi),
                        h, dpi);
      return TRUE;
    }
    case kDpiChanged: {  // moved onto a display of another dpi: take the rectangle offered
      const RECT* r = reinterpret_cast<const RECT*>(l);
      FormNative::Layout(*f, HIWORD(w), false);
      SetWindowPos(h, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FormNative::SizeWindow(*f);
      if (auto handler = f->OnDpiChanged) handler();
      return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      FormNative::ChooseColors(*f);
      // The controls hear of new system colours only from their top-level window.
      if (msg == WM_SYSCOLORCHANGE)
        for (const auto& c : f->Controls()) SendMessageW(FormNative::Hwnd(*c), msg, w, l);
      FormNative::RedrawAll(*f);
      break;
    default:
      break;
  }
  return DefDlgProcW(h, msg, w, l);
}

LRESULT CALLBACK PanelProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  Form* f = FormNative::FormOf(h);
  if (f == nullptr) return DefWindowProcW(h, msg, w, l);
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return SendMessageW(FormNative::Hwnd(*f), msg, w, l);
    case WM_ERASEBKGND:
      FormNative::Paint(*f, FormNative::ControlOf(*f, h), h, reinterpret_cast<HDC>(w), true,
                        false);
      return 1;
    case WM_PRINTCLIENT:
      FormNative::Paint(*f, FormNative::ControlOf(*f, h), h, reinterpret_cast<HDC>(w), true, true);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      FormNative::Paint(*f, FormNative::ControlOf(*f, h), h, dc, false, true);
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(h, msg, w, l);
  }
}

}  // namespace

std::u16string Control::Text() const { return WindowText(static_cast<HWND>(handle_)); }

void Control::SetText(const std::u16string& text) {
  text_ = text;
  FormNative& n = FormNative::Of(form_);
  const Control* outer = std::exchange(n.settingText, this);
  SetWindowTextW(static_cast<HWND>(handle_), W(text_));
  n.settingText = outer;
  if (auto* e = dynamic_cast<Edit*>(this)) {
    if (auto handler = e->OnTextSet) handler();
  }
}

// As the dialog manager moves the focus: an edit box gets its text selected, and the default
// frame follows. Before the window is seen, the choice waits for its first activation.
void Control::SetFocus() {
  HWND form = FormNative::Hwnd(form_);
  if (!IsWindowVisible(form)) {
    FormNative::Of(form_).firstFocus = this;
    return;
  }
  SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(handle_), TRUE);
}

Edit::Range Edit::Selection() const {
  DWORD first = 0, last = 0;
  SendMessageW(static_cast<HWND>(Handle()), EM_GETSEL, reinterpret_cast<WPARAM>(&first),
               reinterpret_cast<LPARAM>(&last));
  return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

// What the keyboard does to the box, less the keys: the box raises EN_CHANGE itself.
void Edit::TypeForTests(std::u16string_view typed) {
  const std::u16string text(typed);
  SendMessageW(static_cast<HWND>(Handle()), EM_REPLACESEL, TRUE,
               reinterpret_cast<LPARAM>(W(text)));
}

bool RadioButton::Checked() const {
  return SendMessageW(static_cast<HWND>(Handle()), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void RadioButton::SetChecked(bool checked) {
  if (checked) {
    for (const auto& c : Owner().Controls()) {
      auto* other = dynamic_cast<RadioButton*>(c.get());
      if (other == nullptr || other == this || other->Parent() != Parent()) continue;
      SetRadioState(static_cast<HWND>(other->Handle()), false);
    }
  }
  SetRadioState(static_cast<HWND>(Handle()), checked);
}

// Measured as the static control draws it: in its font, on its client area.
bool Label::TextFits(const std::u16string& text) const {
  HWND h = static_cast<HWND>(Handle());
  RECT rc{};
  GetClientRect(h, &rc);
  HDC dc = GetDC(h);
  if (dc == nullptr) return false;  // unmeasured: the shortest text will do
  HGDIOBJ old = SelectObject(dc, FormNative::Of(Owner()).font);
  SIZE size{};
  const BOOL measured =
      GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return measured != FALSE && size.cx <= rc.right - rc.left;
}

void detail::SystemBeep() { MessageBeep(MB_OK); }

// One tooltip window for the form, one tool in it for each label with a hint; the tooltip
// follows the pointer over the label itself (the label tells of mouse moves: SS_NOTIFY).
void Label::SetHint(const std::u16string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  FormNative& n = FormNative::Of(Owner());
  HWND form = FormNative::Hwnd(Owner());
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = form;
  ti.uId = reinterpret_cast<UINT_PTR>(Handle());
  ti.lpszText = const_cast<wchar_t*>(W(hint_));  // an empty text shows no tip
  if (n.tooltip == nullptr) {
    if (hint_.empty()) return;
    n.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                                Instance(), nullptr);
    if (n.tooltip == nullptr) return;  // no hint then; the label itself is whole
    SendMessageW(n.tooltip, TTM_SETMAXTIPWIDTH, 0, 4096);  // one line
    SendMessageW(n.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  SendMessageW(n.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Label::SetTextColor(Color color) {
  if (color == textColor_) return;
  textColor_ = color;
  InvalidateRect(static_cast<HWND>(Handle()), nullptr, TRUE);
}

void Label::Repaint() {
  RedrawWindow(static_cast<HWND>(Handle()), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  if (auto observer = OnRepaint) observer(text_);
}

namespace {

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoW(monitor, &mi)) {
    auto& list = *reinterpret_cast<std::vector<ScreenRect>*>(data);
    const ScreenRect r{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
    if (mi.dwFlags & MONITORINFOF_PRIMARY) {
      list.insert(list.begin(), r);
    } else {
      list.push_back(r);
    }
  }
  return TRUE;
}

}  // namespace

std::vector<ScreenRect> WorkAreas() {
  std::vector<ScreenRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

void Form::CreateNative(const FormDef&) {
  RegisterClasses();
  auto* n = new FormNative;
  native_ = n;

  // A fixed single border with the system menu: it can be minimised but not resized. An
  // unowned top-level window has its own task-bar button.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (minimizeBox_) style |= WS_MINIMIZEBOX;
  if (maximizeBox_) style |= WS_MAXIMIZEBOX;
  const DWORD ex = WS_EX_CONTROLPARENT;
  RECT rc{0, 0, clientWidth_, clientHeight_};
  AdjustWindowRectEx(&rc, style, FALSE, ex);
  width_ = rc.right - rc.left;
  height_ = rc.bottom - rc.top;
  HWND h = CreateWindowExW(ex, kFormClass, W(caption_), style, left_, top_, width_, height_,
                           nullptr, nullptr, Instance(), this);
  if (h == nullptr) NoWindow();
  handle_ = h;
  // The window stands on its display now, so its dpi is known before any control is made.
  FormNative::ChooseColors(*this);
  FormNative::Layout(*this, WindowDpi(h), false);

  // The dialog manager's own ids for the two key buttons: Enter sends the default id, Escape
  // IDCANCEL.
  int32_t id = kFirstCommandId;
  for (const auto& c : controls_) {
    const auto* b = dynamic_cast<const Button*>(c.get());
    c->id_ = b != nullptr && b->IsDefault()  ? IDOK
             : b != nullptr && b->IsCancel() ? IDCANCEL
                                             : id++;
  }
  FormNative::CreateChildren(*this, nullptr, h);
  FormNative::SizeWindow(*this);
  if (KeyButton(false) != nullptr) SendMessageW(h, DM_SETDEFID, IDOK, 0);
}

int32_t Form::Dpi() const { return FormNative::Of(*this).dpi; }

void Form::DestroyNative() {
  auto* n = static_cast<FormNative*>(native_);
  if (handle_ != nullptr) {
    HWND h = static_cast<HWND>(handle_);
    // The procedures must not reach this half-destroyed object any more.
    for (const auto& c : controls_)
      if (c->Kind() == ControlKind::Panel && c->handle_ != nullptr)
        SetWindowLongPtrW(static_cast<HWND>(c->handle_), GWLP_USERDATA, 0);
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    if (IsWindow(h)) DestroyWindow(h);
    handle_ = nullptr;
    for (const auto& c : controls_) c->handle_ = nullptr;
  }
  if (n != nullptr) {
    if (n->font != nullptr) DeleteObject(n->font);
    if (n->iconBig != nullptr) DestroyIcon(n->iconBig);
    if (n->iconSmall != nullptr) DestroyIcon(n->iconSmall);
    for (const auto& [colour, brush] : n->brushes) DeleteObject(brush);
    delete n;
    native_ = nullptr;
  }
}

namespace {

// Where the window stands when it is restored: a minimised window stands far off screen.
RECT NormalRect(HWND h) {
  RECT rc{};
  if (IsIconic(h)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetWindowPlacement(h, &wp)) return wp.rcNormalPosition;
  }
  GetWindowRect(h, &rc);
  return rc;
}

void MoveTo(HWND h, int32_t left, int32_t top) {
  SetWindowPos(h, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int32_t Form::Left() const { return NormalRect(static_cast<HWND>(handle_)).left; }

int32_t Form::Top() const { return NormalRect(static_cast<HWND>(handle_)).top; }

void Form::SetLeft(int32_t left) {
  left_ = left;
  MoveTo(static_cast<HWND>(handle_), left, Top());
}

void Form::SetTop(int32_t top) {
  top_ = top;
  MoveTo(static_cast<HWND>(handle_), Left(), top);
}

// The dialog manager gives the first tab stop the focus when the window is activated.
void Form::Show() {
  if (shown_ || closed_) return;
  shown_ = true;
  if (auto handler = OnShow) handler();
  HWND h = static_cast<HWND>(handle_);
  // Moved by OnShow onto a display of another dpi.
  if (const int32_t dpi = WindowDpi(h); dpi != FormNative::Of(*this).dpi) {
    FormNative::Layout(*this, dpi, true);
    if (auto handler = OnDpiChanged) handler();
  }
  KeepOnScreen();
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  // Activated at once (and the focus set) where the system allowed it; else the focus waits for
  // the activation.
  FormNative& n = FormNative::Of(*this);
  if (n.firstFocus != nullptr && GetActiveWindow() == h) {
    Control* first = std::exchange(n.firstFocus, nullptr);
    SendMessageW(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first->handle_), TRUE);
  }
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  if (auto handler = OnClose) handler();
  ShowWindow(static_cast<HWND>(handle_), SW_HIDE);
  if (isMain_) PostQuitMessage(0);
}

std::vector<Control*> Form::TabSequence() const {
  std::vector<Control*> out;
  HWND h = static_cast<HWND>(handle_);
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  for (HWND cur = first; cur != nullptr && out.size() <= controls_.size();) {
    if (Control* c = FormNative::ControlOf(*this, cur)) out.push_back(c);
    cur = GetNextDlgTabItem(h, cur, FALSE);
    if (cur == first) break;
  }
  return out;
}

Control* Form::Focused() const { return FormNative::ControlOf(*this, GetFocus()); }

namespace {

// A key as the message loop would hand it to the dialog manager.
void PressKey(Form& f, WPARAM key) {
  HWND h = static_cast<HWND>(f.Handle());
  MSG m{};
  HWND focus = GetFocus();
  m.hwnd = (focus != nullptr && IsChild(h, focus)) ? focus : h;
  m.message = WM_KEYDOWN;
  m.wParam = key;
  m.lParam = 1;
  IsDialogMessageW(h, &m);
}

}  // namespace

void Form::PressEnter() {
  if (shown_ && !closed_) PressKey(*this, VK_RETURN);
}

void Form::PressEscape() {
  if (shown_ && !closed_) PressKey(*this, VK_ESCAPE);
}

void Form::PressTab() {
  if (shown_ && !closed_) PressKey(*this, VK_TAB);
}

void Application::Initialize() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;  // the bar classes bring the tooltips
  InitCommonControlsEx(&icc);
  RegisterClasses();
}

void Application::Run(Form& mainForm) {
  mainForm.isMain_ = true;
  mainForm.Show();
  if (auto user = user_) user(mainForm);
  HWND h = static_cast<HWND>(mainForm.Handle());
  MSG m;
  while (!mainForm.Closed()) {
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (FormNative::RadioArrow(mainForm, m)) continue;
    if (IsDialogMessageW(h, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The quit message of this close is not left for anyone else.
  while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace platform
