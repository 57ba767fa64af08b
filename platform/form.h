// Forms and controls: the small window toolkit the dialog is written against.
//
// A form is built from a FormDef, a plain table of its controls, so the layout lives in one
// place and both implementations build the same dialog from it: the Win32 one makes real
// windows, the POSIX one (used by the native tests) only holds the values. Controls keep the
// properties the dialog needs (position, size, text, checked, default/cancel button, input
// method, tab order, colour, text alignment) and raise click events, edit boxes change events
// for what the user types; a form raises shown and close events. Positions and sizes are pixels
// inside the parent's client area of the layout at 96 dpi: the window shows every one of them,
// the font height and the client area scaled by its display's dpi (ScaleForDpi), so that it is
// sharp at any display scaling and exactly as laid out at 96 dpi. A form opens where the user
// can see it (PlaceOnScreen).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 0x00BBGGRR, the layout of a Windows COLORREF.
using Color = uint32_t;
constexpr Color MakeColor(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
// The control takes its parent's colour (labels, radio buttons) or the system's (edit boxes,
// push buttons).
inline constexpr Color kDefaultColor = 0xFFFFFFFFu;

enum class ControlKind : uint8_t { Panel, Button, RadioButton, Edit, Label };
enum class TextAlign : uint8_t { Left, Center };
enum class ImeMode : uint8_t { Normal, Disabled };

// A rectangle in screen pixels: left and top inside it, right and bottom just outside.
struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Where a window of that position and size must stand to be seen whole, by the rule Windows
// applies to restored windows. A window that lies wholly inside one of the work areas (the
// monitors without their task bars) stays exactly where it is. Any other is moved by the least
// distance that puts it inside the work area of the nearest monitor: the one it overlaps most,
// or, when it overlaps none, the one closest to it (the first of equals). A window wider or
// taller than that work area is put against its left or top edge, so that its caption can be
// reached. Without any work area the position stays.
ScreenPoint PlaceOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                          std::span<const ScreenRect> workAreas);

// The work areas of the monitors, the primary one first; none where there is no screen (the
// headless build).
std::vector<ScreenRect> WorkAreas();

// ---- Display scaling

// The dpi at which a layout's pixels are shown as they are.
inline constexpr int32_t kLayoutDpi = 96;

// a * b / c rounded as Windows' MulDiv rounds: to the nearest integer, halves away from zero;
// -1 where c is 0 or the result lies beyond 32 bits, as MulDiv gives.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c);

// A position or length of the 96-dpi layout on a display of that dpi.
inline int32_t ScaleForDpi(int32_t pixels, int32_t dpi) {
  return MulDivRounded(pixels, dpi, kLayoutDpi);
}

// A control's place inside its parent: left and top edge, width and height.
struct LayoutRect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// A control's place of the 96-dpi layout at that dpi, inside a parent of that size (in the
// 96-dpi layout too): each value scaled on its own, except that a right or bottom edge that lies
// on the parent's own stays on it, so that the roundings of a position and a size never leave a
// gap or an overlap along the window's edges (a lower panel docked to the bottom edge ends there
// at 175 % as at 100 %).
LayoutRect ScaleForDpi(const LayoutRect& r, int32_t parentWidth, int32_t parentHeight,
                       int32_t dpi);

// ---- Colours

// The contrast ratio of two colours as the accessibility guidelines define it (WCAG 2): from 1
// (the same lightness) to 21 (black on white).
double ContrastRatio(Color a, Color b);

// Whether a form shows the system's colours instead of its own: while the system's high-contrast
// mode is on, and also where the system's text colour could hardly be read on the form's own
// colour (a dark colour scheme whose text is white, against a light form), since the text of
// labels and radio buttons is drawn in the system's colour.
bool UseSystemColors(bool highContrast, Color systemText, Color formColor);

// The forms ask for the system's high-contrast setting (tests stand in for it: Seams, platform/
// seams.h) when they are made and when the system says its settings or colours changed.

namespace detail {
void SystemBeep();  // the implementation's own
}  // namespace detail

// The system's default sound, as for a refused input (MessageBeep(MB_OK) on Windows; nothing
// headless). Tests hear it instead (Seams::beep).
void DefaultBeep();

struct ControlDef {
  std::u16string_view name{};
  ControlKind kind = ControlKind::Label;
  std::u16string_view parent{};  // name of a panel of the same table; empty: the form itself
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t tabOrder = -1;       // position among the parent's tab stops; -1: not a tab stop
  std::u16string_view caption{};
  bool checked = false;        // radio buttons: checked at start
  bool isDefault = false;      // push buttons: Enter clicks it
  bool isCancel = false;       // push buttons: Escape clicks it
  ImeMode ime = ImeMode::Normal;
  TextAlign align = TextAlign::Left;
  Color color = kDefaultColor;
};

struct FormDef {
  std::u16string_view caption{};
  int32_t clientWidth = 0, clientHeight = 0;  // the form has a fixed single border
  Color color = kDefaultColor;
  std::u16string_view fontName{};               // one font for the form and all its controls
  int32_t fontHeight = 0;                     // character height in pixels
  int32_t iconId = 0;                         // resource number of the window icon; 0: none
  bool minimizeBox = true;
  bool maximizeBox = false;
  std::span<const ControlDef> controls{};       // parents come before their children
};

class Form;

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::u16string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Control* Parent() const { return parent_; }  // nullptr: the form
  Form& Owner() const { return form_; }
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t TabOrder() const { return tabOrder_; }
  Color GetColor() const { return color_; }

  // Caption of buttons, radio buttons and labels; contents of an edit box.
  std::u16string Text() const;
  void SetText(const std::u16string& text);

  // Gives the keyboard focus to this control, as the dialog manager moves it: an edit box gets
  // its whole text selected. Called while the form is being shown (OnShow), it chooses the
  // control that has the focus when the window appears.
  void SetFocus();

  // Raised when the user clicks the control (or presses its key); see Button and RadioButton.
  std::function<void()> OnClick;

  void* Handle() const { return handle_; }  // the native window, where there is one

 protected:
  Control(Form& form, const ControlDef& def, Control* parent);

  std::u16string text_;  // the value; a native window holds the live one
  bool checked_ = false;

 private:
  friend class Form;
  friend struct FormNative;
  Form& form_;
  Control* parent_;
  std::u16string name_;
  ControlKind kind_;
  int32_t left_, top_, width_, height_, tabOrder_;
  Color color_;
  void* handle_ = nullptr;
  int32_t id_ = 0;
};

class Panel : public Control {
 public:
  Panel(Form& form, const ControlDef& def, Control* parent) : Control(form, def, parent) {}
};

class Button : public Control {
 public:
  Button(Form& form, const ControlDef& def, Control* parent);
  bool IsDefault() const { return isDefault_; }
  bool IsCancel() const { return isCancel_; }
  // As if the user clicked it: raises OnClick.
  void Click();

 private:
  bool isDefault_, isCancel_;
};

// Radio buttons with the same parent form one group: checking one unchecks the others.
class RadioButton : public Control {
 public:
  RadioButton(Form& form, const ControlDef& def, Control* parent);
  bool Checked() const;
  void SetChecked(bool checked);
  // As if the user clicked it: checks it, then raises OnClick.
  void Click();
};

class Edit : public Control {
 public:
  Edit(Form& form, const ControlDef& def, Control* parent);
  ImeMode Ime() const { return ime_; }

  // Raised when the user changes the text: typing, pasting, deleting. Never for SetText, and
  // never for a change of focus or selection.
  std::function<void()> OnChange;
  // Raised after the program set the text (SetText): with OnChange, every change of the text.
  std::function<void()> OnTextSet;

  // The selection, [first, last) in UTF-16 code units; empty where only the caret stands.
  struct Range {
    int32_t first = 0, last = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  Range Selection() const;

  // As if the user typed these characters into the box: they replace the selection (an empty
  // text deletes it), the caret follows them, and OnChange is raised when anything was typed or
  // deleted. For tests, in both implementations.
  void TypeForTests(std::u16string_view typed);

 private:
  friend class Control;
  friend class Form;
  ImeMode ime_;
  Range selection_;  // the headless box's selection
};

class Label : public Control {
 public:
  Label(Form& form, const ControlDef& def, Control* parent);
  TextAlign Alignment() const { return align_; }
  // Whether the text, on one line in the label's font, fits the label's width whole. The
  // window measures it in its font at its dpi; the headless label reckons 7 pixels for a
  // character of ASCII and 14 for any other (the widest that the dialog's 13-pixel font shows
  // them: digits are 7 wide, a Japanese character 13 on Windows, 14 under Wine).
  bool TextFits(const std::u16string& text) const;
  // Paints the label at once, without waiting for the message loop: used while a long job
  // keeps the loop from running.
  void Repaint();
  // Observers (tests) hear every repaint with the text painted.
  std::function<void(const std::u16string&)> OnRepaint;

  // A text shown while the pointer rests on the label (a tooltip); empty: none. For the whole of
  // a text that the label shows shortened.
  void SetHint(const std::u16string& hint);
  const std::u16string& Hint() const { return hint_; }

  // The colour of the text; kDefaultColor: the system's. While the form shows the system's
  // colours (high contrast), the text takes the system's colour whatever is set here.
  void SetTextColor(Color color);
  Color TextColor() const { return textColor_; }

 private:
  TextAlign align_;
  std::u16string hint_;
  Color textColor_ = kDefaultColor;
};

class Form {
 public:
  explicit Form(const FormDef& def);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // The control of that name and kind; nullptr when there is none.
  template <class T>
  T* Find(std::u16string_view name) const {
    for (const auto& c : controls_)
      if (c->Name() == name) return dynamic_cast<T*>(c.get());
    return nullptr;
  }
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  std::u16string Caption() const;
  // The client area and the font height of the 96-dpi layout; the window shows them scaled by
  // Dpi().
  int32_t ClientWidth() const { return clientWidth_; }
  int32_t ClientHeight() const { return clientHeight_; }
  Color GetColor() const { return color_; }
  const std::u16string& FontName() const { return fontName_; }
  int32_t FontHeight() const { return fontHeight_; }
  // The dpi of the display the window is on (kLayoutDpi for the headless form).
  int32_t Dpi() const;

  // Outer left and top edge of the window, in screen pixels.
  int32_t Left() const;
  int32_t Top() const;
  void SetLeft(int32_t left);
  void SetTop(int32_t top);
  // Outer size of the window, its frame included (the headless form has none).
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Raises OnShow (the window is still hidden then, so it may move and fill itself), moves the
  // window onto the screen where it would not be seen whole (PlaceOnScreen), then shows it. A
  // form is shown once.
  void Show();
  // Raises OnClose once and hides the window; closing the main form ends Application::Run.
  void Close();
  bool Shown() const { return shown_; }
  bool Closed() const { return closed_; }

  // The controls that Tab walks through, in order, from the first.
  std::vector<Control*> TabSequence() const;
  Control* Focused() const;

  // The keyboard as the dialog manager handles it: Enter clicks the focused push button or
  // else the default button; Escape clicks the cancel button; Tab moves the focus to the next
  // control of TabSequence (round from the last to the first), selecting an edit box's text.
  void PressEnter();
  void PressEscape();
  void PressTab();

  std::function<void()> OnShow;
  std::function<void()> OnClose;
  // Raised when the window has laid itself out anew at another dpi (moved onto another
  // display): texts fitted to a control's width may need fitting again.
  std::function<void()> OnDpiChanged;

  void* Handle() const { return handle_; }

 private:
  friend class Control;
  friend class RadioButton;
  friend class Application;
  friend struct FormNative;  // the window procedures of an implementation
  void Build(const FormDef& def);
  void CreateNative(const FormDef& def);
  void DestroyNative();
  void KeepOnScreen();
  Button* KeyButton(bool cancel) const;  // the default (Enter) or the cancel (Escape) button

  std::vector<std::unique_ptr<Control>> controls_;
  std::u16string caption_;
  int32_t clientWidth_, clientHeight_;
  Color color_;
  std::u16string fontName_;
  int32_t fontHeight_;
  int32_t iconId_;
  bool minimizeBox_, maximizeBox_;
  int32_t left_ = 0, top_ = 0;
  int32_t width_, height_;
  bool shown_ = false, closed_ = false;
  bool isMain_ = false;
  Control* focus_ = nullptr;  // the headless form's focus
  void* handle_ = nullptr;   // the native window, where there is one
  void* native_ = nullptr;   // implementation data (brushes, font)
};

// The application object: one per process.
class Application {
 public:
  void Initialize();
  // Shows the main form and runs the message loop until it is closed.
  void Run(Form& mainForm);

  // Tests act as the user: the function runs once the main form is shown. The headless form
  // has no user besides: one still open afterwards is closed, as a session ending would
  // close it.
  void SetUserForTests(std::function<void(Form&)> user) { user_ = std::move(user); }

 private:
  std::function<void(Form&)> user_;
};

Application& TheApplication();

}  // namespace platform
