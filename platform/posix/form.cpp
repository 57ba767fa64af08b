// Headless forms for the native build: no window, the controls only hold their values.
// Tests drive a form the way a user would drive the real one: show it, type texts, check radio
// buttons, click, press Enter or Escape, close it.
#include "platform/form.h"

namespace platform {

std::u16string Control::Text() const { return text_; }

void Control::SetText(const std::u16string& text) { text_ = text; }

void Control::SetFocus() { form_.focus_ = this; }

bool RadioButton::Checked() const { return checked_; }

void RadioButton::SetChecked(bool checked) {
  if (checked) {
    for (const auto& c : Owner().Controls()) {
      auto* other = dynamic_cast<RadioButton*>(c.get());
      if (other != nullptr && other != this && other->Parent() == Parent())
        other->checked_ = false;
    }
  }
  checked_ = checked;
}

void Label::Repaint() {
  if (auto observer = OnRepaint) observer(text_);
}

void Form::CreateNative(const FormDef&) {}

void Form::DestroyNative() {}

int32_t Form::Left() const { return left_; }
int32_t Form::Top() const { return top_; }
void Form::SetLeft(int32_t left) { left_ = left; }
void Form::SetTop(int32_t top) { top_ = top; }

void Form::Show() {
  if (shown_ || closed_) return;
  shown_ = true;
  if (auto handler = OnShow) handler();
  if (focus_ == nullptr) {
    const std::vector<Control*> tabs = TabSequence();
    if (!tabs.empty()) focus_ = tabs.front();
  }
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  if (auto handler = OnClose) handler();
}

std::vector<Control*> Form::TabSequence() const { return TableTabSequence(); }

Control* Form::Focused() const { return focus_; }

void Form::PressEnter() {
  if (shown_ && !closed_) PressEnterByTable();
}

void Form::PressEscape() {
  if (!shown_ || closed_) return;
  if (Button* b = KeyButton(true)) b->Click();
}

void Application::Initialize() {}

void Application::Run(Form& mainForm) {
  mainForm.isMain_ = true;
  mainForm.Show();
  if (auto user = user_) user(mainForm);
  // Nobody else can close a headless form.
  if (!mainForm.Closed()) mainForm.Close();
}

}  // namespace platform
