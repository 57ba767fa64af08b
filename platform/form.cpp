// What both form implementations share: building a form's controls from its table, and the
// events that do not depend on a window system.
#include "platform/form.h"

#include <algorithm>
#include <utility>

namespace platform {

Control::Control(Form& form, const ControlDef& def, Control* parent)
    : form_(form),
      parent_(parent),
      name_(def.name),
      kind_(def.kind),
      left_(def.left),
      top_(def.top),
      width_(def.width),
      height_(def.height),
      tabOrder_(def.tabOrder),
      color_(def.color) {
  text_ = std::u16string(def.caption);
  checked_ = def.checked;
}

Control::~Control() = default;

Button::Button(Form& form, const ControlDef& def, Control* parent)
    : Control(form, def, parent), isDefault_(def.isDefault), isCancel_(def.isCancel) {}

void Button::Click() {
  // A copy, so that a handler which replaces OnClick does not pull the ground from under us.
  if (auto handler = OnClick) handler();
}

RadioButton::RadioButton(Form& form, const ControlDef& def, Control* parent)
    : Control(form, def, parent) {}

void RadioButton::Click() {
  SetChecked(true);
  if (auto handler = OnClick) handler();
}

Edit::Edit(Form& form, const ControlDef& def, Control* parent)
    : Control(form, def, parent), ime_(def.ime) {}

Label::Label(Form& form, const ControlDef& def, Control* parent)
    : Control(form, def, parent), align_(def.align) {}

Form::Form(const FormDef& def)
    : caption_(def.caption),
      clientWidth_(def.clientWidth),
      clientHeight_(def.clientHeight),
      color_(def.color),
      fontName_(def.fontName),
      fontHeight_(def.fontHeight),
      iconId_(def.iconId),
      minimizeBox_(def.minimizeBox),
      maximizeBox_(def.maximizeBox) {
  Build(def);
  CreateNative(def);
}

Form::~Form() { DestroyNative(); }

void Form::Build(const FormDef& def) {
  controls_.reserve(def.controls.size());
  for (const ControlDef& d : def.controls) {
    // A parent must be a panel listed earlier; anything else puts the control on the form.
    Control* parent = d.parent.empty() ? nullptr : Find<Panel>(d.parent);
    std::unique_ptr<Control> c;
    switch (d.kind) {
      case ControlKind::Panel: c = std::make_unique<Panel>(*this, d, parent); break;
      case ControlKind::Button: c = std::make_unique<Button>(*this, d, parent); break;
      case ControlKind::RadioButton: c = std::make_unique<RadioButton>(*this, d, parent); break;
      case ControlKind::Edit: c = std::make_unique<Edit>(*this, d, parent); break;
      case ControlKind::Label: c = std::make_unique<Label>(*this, d, parent); break;
    }
    if (!c) c = std::make_unique<Label>(*this, d, parent);
    controls_.push_back(std::move(c));
  }
}

std::u16string Form::Caption() const { return caption_; }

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
  std::stable_sort(children.begin(), children.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder() < b->TabOrder(); });
  for (Control* c : children) {
    if (c->Kind() == ControlKind::Panel) {
      CollectTabStops(form, c, out);
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

std::vector<Control*> Form::TableTabSequence() const {
  std::vector<Control*> out;
  CollectTabStops(*this, nullptr, out);
  return out;
}

Button* Form::KeyButton(bool cancel) const {
  for (const auto& c : controls_) {
    auto* b = dynamic_cast<Button*>(c.get());
    if (b != nullptr && (cancel ? b->IsCancel() : b->IsDefault())) return b;
  }
  return nullptr;
}

void Form::PressEnterByTable() {
  Button* b = dynamic_cast<Button*>(focus_);
  if (b == nullptr) b = KeyButton(false);
  if (b != nullptr) b->Click();
}

Application& TheApplication() {
  static Application app;
  return app;
}

}  // namespace platform
