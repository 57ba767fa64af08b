// Win32 forms: real windows made with CreateWindowExW, one message loop, and the dialog
// manager (IsDialogMessageW) for Tab, Enter, Escape and the Alt accelerators.
//
// A form is a top-level window of our own class; a panel is a child window of another class
// of ours that hands commands and colour requests on to its form. Both are control parents, so
// Tab walks through the controls of every panel in one sequence. Sizes are plain pixels.
#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <utility>

#include "platform/form.h"

namespace platform {

namespace {

const wchar_t kFormClass[] = L"KelvoForm";
const wchar_t kPanelClass[] = L"KelvoPanel";
constexpr int32_t kFirstCommandId = 100;

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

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
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = nullptr;  // each window paints its own colour
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = PanelProc;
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
  HWND lastFocus = nullptr;  // restored when the window is activated again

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
  static Button* DefaultButton(const Form& f, bool cancel) { return f.KeyButton(cancel); }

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

  // The push button that Enter would click shows as the default one: the focused push button,
  // or the form's default button while the focus is anywhere else.
  static void SyncDefaultButton(const Form& f) {
    Control* focus = ControlOf(f, GetFocus());
    const Button* target = dynamic_cast<Button*>(focus);
    if (target == nullptr) target = DefaultButton(f, false);
    for (const auto& c : f.controls_) {
      const auto* b = dynamic_cast<const Button*>(c.get());
      if (b == nullptr || b->handle_ == nullptr) continue;
      HWND h = Hwnd(*b);
      const LONG_PTR type = GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK;
      const LONG_PTR want = b == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      if (type != want) SendMessageW(h, BM_SETSTYLE, static_cast<WPARAM>(want), TRUE);
    }
  }

  static void Command(Form& f, WPARAM w) {
    const int32_t id = LOWORD(w);
    const UINT code = HIWORD(w);
    if (code == EN_SETFOCUS || code == BN_SETFOCUS) {
      SyncDefaultButton(f);
      return;
    }
    // The dialog manager sends IDOK for Enter where no button has the focus, IDCANCEL for
    // Escape.
    if (id == IDOK || id == IDCANCEL) {
      if (Button* b = DefaultButton(f, id == IDCANCEL)) b->Click();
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
      c->handle_ = h;
      if (h == nullptr) continue;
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
  if (f == nullptr) return DefWindowProcW(h, msg, w, l);
  switch (msg) {
    case WM_COMMAND:
      FormNative::Command(*f, w);
      return 0;
    case DM_GETDEFID:
      if (const Button* b = FormNative::DefaultButton(*f, false))
        return MAKELRESULT(b->CommandId(), DC_HASDEFID);
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return FormNative::ControlColour(*f, msg, reinterpret_cast<HWND>(l),
                                       reinterpret_cast<HDC>(w));
    case WM_ERASEBKGND:
      FormNative::Paint(*f, nullptr, h, reinterpret_cast<HDC>(w), true, false);
      return 1;
    case WM_CLOSE:  // close box, system menu, Alt+F4
      f->Close();
      return 0;
    case WM_ACTIVATE: {
      FormNative& n = FormNative::Of(*f);
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(h, focus)) n.lastFocus = focus;
        return 0;
      }
      if (n.lastFocus != nullptr && IsWindow(n.lastFocus)) {
        SetFocus(n.lastFocus);
        return 0;
      }
      return DefWindowProcW(h, msg, w, l);
    }
    default:
      return DefWindowProcW(h, msg, w, l);
  }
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

std::u16string Control::Text() const {
  if (handle_ != nullptr) return WindowText(static_cast<HWND>(handle_));
  return text_;
}

void Control::SetText(const std::u16string& text) {
  text_ = text;
  if (handle_ != nullptr) SetWindowTextW(static_cast<HWND>(handle_), W(text_));
}

void Control::SetFocus() {
  form_.focus_ = this;
  if (handle_ != nullptr) ::SetFocus(static_cast<HWND>(handle_));
}

bool RadioButton::Checked() const {
  if (Handle() != nullptr)
    return SendMessageW(static_cast<HWND>(Handle()), BM_GETCHECK, 0, 0) == BST_CHECKED;
  return checked_;
}

void RadioButton::SetChecked(bool checked) {
  if (checked) {
    for (const auto& c : Owner().Controls()) {
      auto* other = dynamic_cast<RadioButton*>(c.get());
      if (other == nullptr || other == this || other->Parent() != Parent()) continue;
      other->checked_ = false;
      if (other->Handle() != nullptr) SetRadioState(static_cast<HWND>(other->Handle()), false);
    }
  }
  checked_ = checked;
  if (Handle() != nullptr) SetRadioState(static_cast<HWND>(Handle()), checked);
}

void Label::Repaint() {
  if (Handle() != nullptr)
    RedrawWindow(static_cast<HWND>(Handle()), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  if (auto observer = OnRepaint) observer(text_);
}

void Form::CreateNative(const FormDef&) {
  RegisterClasses();
  auto* n = new FormNative;
  native_ = n;
  n->font = CreateFontW(-fontHeight_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, W(fontName_));

  // A fixed single border with the system menu: it can be minimised but not resized.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (minimizeBox_) style |= WS_MINIMIZEBOX;
  if (maximizeBox_) style |= WS_MAXIMIZEBOX;
  DWORD ex = WS_EX_CONTROLPARENT;
  if (TheApplication().MainFormOnTaskBar()) ex |= WS_EX_APPWINDOW;
  RECT rc{0, 0, clientWidth_, clientHeight_};
  AdjustWindowRectEx(&rc, style, FALSE, ex);
  HWND h = CreateWindowExW(ex, kFormClass, W(caption_), style, left_, top_, rc.right - rc.left,
                           rc.bottom - rc.top, nullptr, nullptr, Instance(), this);
  handle_ = h;
  if (h == nullptr) return;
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

  int32_t id = kFirstCommandId;
  for (const auto& c : controls_) c->id_ = id++;
  FormNative::CreateChildren(*this, nullptr, h);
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

int32_t Form::Left() const {
  HWND h = static_cast<HWND>(handle_);
  if (h == nullptr) return left_;
  // A minimised window stands far off screen; where it will come back is what counts.
  if (IsIconic(h)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetWindowPlacement(h, &wp)) return wp.rcNormalPosition.left;
  }
  RECT rc;
  return GetWindowRect(h, &rc) ? rc.left : left_;
}

int32_t Form::Top() const {
  HWND h = static_cast<HWND>(handle_);
  if (h == nullptr) return top_;
  if (IsIconic(h)) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (GetWindowPlacement(h, &wp)) return wp.rcNormalPosition.top;
  }
  RECT rc;
  return GetWindowRect(h, &rc) ? rc.top : top_;
}

void Form::SetLeft(int32_t left) {
  const int32_t top = Top();
  left_ = left;
  if (handle_ != nullptr)
    SetWindowPos(static_cast<HWND>(handle_), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetTop(int32_t top) {
  const int32_t left = Left();
  top_ = top;
  if (handle_ != nullptr)
    SetWindowPos(static_cast<HWND>(handle_), nullptr, left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Show() {
  if (shown_ || closed_) return;
  shown_ = true;
  if (auto handler = OnShow) handler();
  HWND h = static_cast<HWND>(handle_);
  if (h == nullptr) {
    // No window system: the form still holds its values.
    const std::vector<Control*> tabs = TableTabSequence();
    if (focus_ == nullptr && !tabs.empty()) focus_ = tabs.front();
    return;
  }
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  if (focus_ == nullptr) {
    if (HWND first = GetNextDlgTabItem(h, nullptr, FALSE)) {
      focus_ = FormNative::ControlOf(*this, first);
      ::SetFocus(first);
      // As Tab does: an edit box that gets the focus has its text selected, ready to retype.
      if (focus_ != nullptr && focus_->Kind() == ControlKind::Edit)
        SendMessageW(first, EM_SETSEL, 0, -1);
    }
  }
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  if (auto handler = OnClose) handler();
  if (handle_ != nullptr) ShowWindow(static_cast<HWND>(handle_), SW_HIDE);
  if (isMain_) PostQuitMessage(0);
}

std::vector<Control*> Form::TabSequence() const {
  std::vector<Control*> out;
  HWND h = static_cast<HWND>(handle_);
  if (h == nullptr) return TableTabSequence();
  HWND first = GetNextDlgTabItem(h, nullptr, FALSE);
  for (HWND cur = first; cur != nullptr && out.size() <= controls_.size();) {
    if (Control* c = FormNative::ControlOf(*this, cur)) out.push_back(c);
    cur = GetNextDlgTabItem(h, cur, FALSE);
    if (cur == first) break;
  }
  return out;
}

Control* Form::Focused() const {
  if (Control* c = FormNative::ControlOf(*this, GetFocus())) return c;
  return focus_;
}

namespace {

void PressKey(Form& f, WPARAM key) {
  HWND h = static_cast<HWND>(f.Handle());
  if (h == nullptr) return;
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
  if (!shown_ || closed_) return;
  if (handle_ == nullptr) {
    PressEnterByTable();
  } else {
    PressKey(*this, VK_RETURN);
  }
}

void Form::PressEscape() {
  if (!shown_ || closed_) return;
  if (handle_ == nullptr) {
    if (Button* b = KeyButton(true)) b->Click();
  } else {
    PressKey(*this, VK_ESCAPE);
  }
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
  // Without a window nobody could ever close the form: close it as the session would.
  if (h == nullptr && !mainForm.Closed()) mainForm.Close();
  MSG m;
  while (!mainForm.Closed()) {
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (h != nullptr && FormNative::RadioArrow(mainForm, m)) continue;
    if (h != nullptr && IsDialogMessageW(h, &m)) {
      // The dialog manager may have moved the focus and with it the default button's frame.
      if (!mainForm.Closed()) FormNative::SyncDefaultButton(mainForm);
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // The quit message of this close is not left for anyone else.
  while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

}  // namespace platform
