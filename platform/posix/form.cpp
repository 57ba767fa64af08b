// Headless forms for the native build: no window, the controls only hold their values.
// Tests drive a form the way a user would drive the real one: show it, type texts, check radio
// buttons, click, press Enter or Escape, close it. The tab order and the keys follow the table
// as the Windows dialog manager walks it.
#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/form.h"

namespace platform {

namespace {

void CollectTabStops(const Form& form, const Control* parent, std::vector<Control*>& out) {
  std::vector<Control*> children;
  for (const auto& c : form.Controls()) {
    if (c->Parent() != parent || c->TabOrder() < 0) continue;
    // Of a group of radio buttons only the checked one is a tab stop; the arrow keys move
    // inside the group (as the Windows controls do).
    const auto* radio = dynamic_cast<const RadioButton*>(c.get());
    if (radio != nullptr && !radio->Checked()) continue;
    children.push_back(c.get());
  }
  std::stable_sort(children.begin(), children.end(), [](const Control* a, const Control* b) {
    return a->TabOrder() < b->TabOrder();
  });
  for (Control* c : children) {
    if (c->Kind() == ControlKind::Panel) {
      CollectTabStops(form, c, out);
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

std::vector<ScreenRect> WorkAreas() { return {}; }

std::u16string Control::Text() const { return text_; }

// Setting a box's text puts the caret at its start, as the Windows edit box does.
void Control::SetText(const std::u16string& text) {
  text_ = text;
  if (auto* e = dynamic_cast<Edit*>(this)) {
    e->selection_ = {};
    if (auto handler = e->OnTextSet) handler();
  }
}

void Control::SetFocus() {
  form_.focus_ = this;
  if (auto* e = dynamic_cast<Edit*>(this))
    e->selection_ = {0, static_cast<int32_t>(e->text_.size())};
}

Edit::Range Edit::Selection() const { return selection_; }

void Edit::TypeForTests(std::u16string_view typed) {
  const auto size = static_cast<int32_t>(text_.size());
  const int32_t first = std::clamp(std::min(selection_.first, selection_.last), 0, size);
  const int32_t last = std::clamp(std::max(selection_.first, selection_.last), 0, size);
  if (typed.empty() && first == last) return;  // nothing to delete: the text stays
  text_.replace(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first), typed);
  const int32_t caret = first + static_cast<int32_t>(typed.size());
  selection_ = {caret, caret};
  if (auto handler = OnChange) handler();
}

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

bool Label::TextFits(const std::u16string& text) const {
  int64_t width = 0;
  for (const char16_t c : text) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair: one character
    width += c < 0x80 ? 7 : 14;
  }
  return width <= Width();
}

void detail::SystemBeep() {}

void Label::SetHint(const std::u16string& hint) { hint_ = hint; }

void Label::SetTextColor(Color color) { textColor_ = color; }

void Label::Repaint() {
  if (auto observer = OnRepaint) observer(text_);
}

void Form::CreateNative(const FormDef&) {}

int32_t Form::Dpi() const { return kLayoutDpi; }

void Form::DestroyNative() {}

int32_t Form::Left() const { return left_; }
int32_t Form::Top() const { return top_; }
void Form::SetLeft(int32_t left) { left_ = left; }
void Form::SetTop(int32_t top) { top_ = top; }

void Form::Show() {
  if (shown_ || closed_) return;
  shown_ = true;
  if (auto handler = OnShow) handler();
  KeepOnScreen();
  if (focus_ == nullptr) {
    const std::vector<Control*> tabs = TabSequence();
    if (!tabs.empty()) tabs.front()->SetFocus();
  }
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  if (auto handler = OnClose) handler();
}

std::vector<Control*> Form::TabSequence() const {
  std::vector<Control*> out;
  CollectTabStops(*this, nullptr, out);
  return out;
}

Control* Form::Focused() const { return focus_; }

// Enter clicks the focused push button, or else the default button.
void Form::PressEnter() {
  if (!shown_ || closed_) return;
  Button* b = dynamic_cast<Button*>(focus_);
  if (b == nullptr) b = KeyButton(false);
  if (b != nullptr) b->Click();
}

void Form::PressEscape() {
  if (!shown_ || closed_) return;
  if (Button* b = KeyButton(true)) b->Click();
}

void Form::PressTab() {
  if (!shown_ || closed_) return;
  const std::vector<Control*> tabs = TabSequence();
  if (tabs.empty()) return;
  const auto it = std::find(tabs.begin(), tabs.end(), focus_);
  Control* next = it == tabs.end() || it + 1 == tabs.end() ? tabs.front() : *(it + 1);
  next->SetFocus();
}

void Application::Initialize() {
#ifdef __GLIBC__
  // The end of a run frees the million small blocks of a large drawing's lines. glibc's fast
  // bins would keep them unmerged until the next larger request (saving the settings), which
  // then merges them all at once: some 50 ms for a program that is about to end. Without fast
  // bins each block is merged as it is freed, at no cost anywhere else that we could measure.
  mallopt(M_MXFAST, 0);
#endif
}

void Application::Run(Form& mainForm) {
  mainForm.isMain_ = true;
  mainForm.Show();
  if (auto user = user_) user(mainForm);
  // Nobody else can close a headless form.
  if (!mainForm.Closed()) mainForm.Close();
}

}  // namespace platform
