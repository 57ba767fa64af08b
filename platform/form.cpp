// What both form implementations share: building a form's controls from its table, and the
// events that do not depend on a window system.
#include "platform/form.h"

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

Application& TheApplication() {
  static Application app;
  return app;
}

}  // namespace platform
