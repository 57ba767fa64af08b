// What both form implementations share: building a form's controls from its table, the
// events that do not depend on a window system, and where a window opens.
#include "platform/form.h"

#include "platform/seams.h"

#include <cmath>
#include <cstddef>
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
      maximizeBox_(def.maximizeBox),
      width_(def.clientWidth),
      height_(def.clientHeight) {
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

Button* Form::KeyButton(bool cancel) const {
  for (const auto& c : controls_) {
    auto* b = dynamic_cast<Button*>(c.get());
    if (b != nullptr && (cancel ? b->IsCancel() : b->IsDefault())) return b;
  }
  return nullptr;
}

namespace {

// One axis: the least move that puts [pos, pos + size) inside [lo, hi), or against lo when it
// does not fit.
int64_t Fit(int64_t pos, int64_t size, int64_t lo, int64_t hi) {
  if (size >= hi - lo || pos < lo) return lo;
  if (pos + size > hi) return hi - size;
  return pos;
}

int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  const int64_t lo = a0 > b0 ? a0 : b0;
  const int64_t hi = a1 < b1 ? a1 : b1;
  return hi > lo ? hi - lo : 0;
}

// How far [a0, a1) lies from [b0, b1); 0 where they overlap or touch.
int64_t Gap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  if (a1 <= b0) return b0 - a1;
  if (b1 <= a0) return a0 - b1;
  return 0;
}

}  // namespace

ScreenPoint PlaceOnScreen(int32_t left, int32_t top, int32_t width, int32_t height,
                          std::span<const ScreenRect> workAreas) {
  // 64 bits throughout: a position read from a file may lie anywhere in 32 bits, and its far
  // edge beyond them.
  const int64_t x0 = left, y0 = top;
  const int64_t x1 = x0 + (width > 0 ? width : 0), y1 = y0 + (height > 0 ? height : 0);
  const ScreenRect* best = nullptr;
  int64_t bestArea = 0;
  double bestDistance = 0.0;
  for (const ScreenRect& a : workAreas) {
    if (a.right <= a.left || a.bottom <= a.top) continue;
    // Each overlap is at most the window's own side, so the product stays within 62 bits.
    const int64_t area = Overlap(x0, x1, a.left, a.right) * Overlap(y0, y1, a.top, a.bottom);
    const double dx = static_cast<double>(Gap(x0, x1, a.left, a.right));
    const double dy = static_cast<double>(Gap(y0, y1, a.top, a.bottom));
    const double distance = dx * dx + dy * dy;
    const bool better = best == nullptr || area > bestArea ||
                        (bestArea == 0 && area == 0 && distance < bestDistance);
    if (better) {
      best = &a;
      bestArea = area;
      bestDistance = distance;
    }
  }
  if (best == nullptr) return {left, top};
  // A window wholly inside a work area overlaps it most and stays where it is. The result lies
  // inside the work area, so within 32 bits again.
  return {static_cast<int32_t>(Fit(x0, x1 - x0, best->left, best->right)),
          static_cast<int32_t>(Fit(y0, y1 - y0, best->top, best->bottom))};
}

void Form::KeepOnScreen() {
  const std::vector<ScreenRect> areas = WorkAreas();
  const ScreenPoint at = PlaceOnScreen(Left(), Top(), Width(), Height(), areas);
  if (at.x != Left()) SetLeft(at.x);
  if (at.y != Top()) SetTop(at.y);
}

int32_t MulDivRounded(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t n = static_cast<int64_t>(a) * b;
  int64_t d = c;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const int64_t q = n >= 0 ? (n + d / 2) / d : (n - d / 2) / d;
  if (q > INT32_MAX || q < -INT32_MAX) return -1;
  return static_cast<int32_t>(q);
}

LayoutRect ScaleForDpi(const LayoutRect& r, int32_t parentWidth, int32_t parentHeight,
                       int32_t dpi) {
  LayoutRect out{ScaleForDpi(r.left, dpi), ScaleForDpi(r.top, dpi), ScaleForDpi(r.width, dpi),
                 ScaleForDpi(r.height, dpi)};
  if (static_cast<int64_t>(r.left) + r.width == parentWidth)
    out.width = ScaleForDpi(parentWidth, dpi) - out.left;
  if (static_cast<int64_t>(r.top) + r.height == parentHeight)
    out.height = ScaleForDpi(parentHeight, dpi) - out.top;
  return out;
}

namespace {

// The relative luminance of a colour of the sRGB space.
double Luminance(Color c) {
  const auto channel = [](uint32_t v) {
    const double s = static_cast<double>(v & 0xFFu) / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
}

// Below this ratio text is hard to read for many users (the guidelines' level AA).
constexpr double kReadableContrast = 4.5;

}  // namespace

double ContrastRatio(Color a, Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (la > lb ? la + 0.05 : lb + 0.05) / (la > lb ? lb + 0.05 : la + 0.05);
}

bool UseSystemColors(bool highContrast, Color systemText, Color formColor) {
  if (highContrast) return true;
  if (formColor == kDefaultColor) return false;  // the form shows the system's colours anyway
  return ContrastRatio(systemText, formColor) < kReadableContrast;
}

void DefaultBeep() {
  if (const std::function<void()> beep = Seam(&Seams::beep)) {
    beep();
    return;
  }
  detail::SystemBeep();
}

Application& TheApplication() {
  static Application app;
  return app;
}

}  // namespace platform
