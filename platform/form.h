// Forms and controls: the small window toolkit the dialog is written against.
//
// A form is built from a FormDef, a plain table of its controls, so the layout lives in one
// place and both implementations build the same dialog from it: the Win32 one makes real
// windows, the POSIX one (used by the native tests) only holds the values. Controls keep the
// properties the dialog needs (position, size, text, checked, default/cancel button, input
// method, tab order, colour, text alignment) and raise click events; a form raises shown and
// close events. Positions and sizes are plain pixels inside the parent's client area.
// A form opens where the user can see it (PlaceOnScreen).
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

  // Gives the keyboard focus to this control.
  void SetFocus();

  // Raised when the user clicks the control (or presses its key); see Button and RadioButton.
  std::function<void()> OnClick;

  void* Handle() const { return handle_; }  // the native window, where there is one
  int32_t CommandId() const { return id_; }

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

 private:
  ImeMode ime_;
};

class Label : public Control {
 public:
  Label(Form& form, const ControlDef& def, Control* parent);
  TextAlign Alignment() const { return align_; }
  // Paints the label at once, without waiting for the message loop: used while a long job
  // keeps the loop from running.
  void Repaint();
  // Observers (tests) hear every repaint with the text painted.
  std::function<void(const std::u16string&)> OnRepaint;

 private:
  TextAlign align_;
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
  int32_t ClientWidth() const { return clientWidth_; }
  int32_t ClientHeight() const { return clientHeight_; }
  Color GetColor() const { return color_; }
  const std::u16string& FontName() const { return fontName_; }
  int32_t FontHeight() const { return fontHeight_; }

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
  // else the default button; Escape clicks the cancel button.
  void PressEnter();
  void PressEscape();

  std::function<void()> OnShow;
  std::function<void()> OnClose;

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
