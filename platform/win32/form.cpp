// Win32 forms: real windows made with CreateWindowExW, one message loop, and the system's
// dialog manager.
//
// A form is a dialog window: its class has the dialog's extra bytes and its procedure leaves
// everything it does not handle to DefDlgProcW, which keeps the default button (DM_SETDEFID),
// sets the first focus and gives it back on activation, selects an edit box's text when Tab
// enters it and moves the default frame with the focus (WM_NEXTDLGCTL); IsDialogMessageW in the
// loop gives Tab, Enter, Escape and the Alt accelerators. A panel is a child window of another
// class of ours that hands commands and colour requests on to its form. Both are control
// parents, so Tab walks through the controls of every panel in one sequence. Sizes are plain
// pixels.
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

namespace platform {

namespace {

const wchar_t kFormClass[] = L"KelvoForm";
const wchar_t kPanelClass[] = L"KelvoPanel";
constexpr int32_t kFirstCommandId = 100;  // the default button is IDOK, the cancel button IDCANCEL
constexpr UINT kShowDefaultFrame = WM_APP;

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

  // The colour a control shows behind itself: its own, else its parent's, else the form's.
  static Color Background(const Form& f, const Control* c) {
    for (; c != nullptr; c = c->parent_)
      if (c->color_ != kDefaultColor) return c->color_;
    return f.color_;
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
      return DefWindowProcW(Hwnd(f), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(ctl));
    const Color bg = Background(f, c);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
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
          style |= static_cast<DWORD>(lb->Alignment() == TextAlign::Center ? SS_CENTER : SS_LEFTNOWORDWRAP);
          break;
        }
      }
      HWND h = CreateWindowExW(ex, cls, W(c->text_), style, c->left_, c->top_, c->width_,
                               c->height_, parentHwnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(c->id_)), Instance(),
                               nullptr);
      if (h == nullptr) NoWindow();
      c->handle_ = h;
      if (c->kind_ == ControlKind::Panel)
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&f));
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Of(f).font), FALSE);
      if (c->kind_ == ControlKind::RadioButton) SetRadioState(h, c->checked_);
      if (const auto* e = dynamic_cast<const Edit*>(c); e != nullptr && e->Ime() == ImeMode::Disabled)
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
      if (f->GetColor() == kDefaultColor) break;
      return reinterpret_cast<LRESULT>(FormNative::Of(*f).Brush(f->GetColor()));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return FormNative::ControlColour(*f, msg, reinterpret_cast<HWND>(l),
                                       reinterpret_cast<HDC>(w));
    case WM_CLOSE:  // close box, system menu, Alt+F4: a close of the form, not a Cancel
      f->Close();
      return 0;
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
  SetWindowTextW(static_cast<HWND>(handle_), W(text_));
}

// As the dialog manager moves the focus: an edit box gets its text selected, and the default
// frame follows.
void Control::SetFocus() {
  SendMessageW(FormNative::Hwnd(form_), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(handle_), TRUE);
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
  n->font = CreateFontW(-fontHeight_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, W(fontName_));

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
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(n->font), FALSE);

  if (iconId_ != 0) {
    n->iconBig = static_cast<HICON>(
        LoadImageW(Instance(), MAKEINTRESOURCEW(iconId_), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    n->iconSmall = static_cast<HICON>(
        LoadImageW(Instance(), MAKEINTRESOURCEW(iconId_), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (n->iconBig != nullptr)
      SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(n->iconBig));
    if (n->iconSmall != nullptr)
      SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(n->iconSmall));
  }

  // The dialog manager's own ids for the two key buttons: Enter sends the default id, Escape
  // IDCANCEL.
  int32_t id = kFirstCommandId;
  for (const auto& c : controls_) {
    const auto* b = dynamic_cast<const Button*>(c.get());
    c->id_ = b != nullptr && b->IsDefault() ? IDOK : b != nullptr && b->IsCancel() ? IDCANCEL : id++;
  }
  FormNative::CreateChildren(*this, nullptr, h);
  if (KeyButton(false) != nullptr) SendMessageW(h, DM_SETDEFID, IDOK, 0);
}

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
  KeepOnScreen();
  HWND h = static_cast<HWND>(handle_);
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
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

void Application::Initialize() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_STANDARD_CLASSES;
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
