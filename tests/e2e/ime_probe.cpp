// Test-only: a hook that dialog_tree.exe sets on the dialog's thread, so that it runs inside the
// dialog's own process, where a window's input context can be asked (for the windows of another
// process ImmGetContext gives none, whatever they have). On the message "KelvoImeProbe" sent to
// the dialog it marks every control with the property "KelvoIme": 1 where the control has no
// input context (the input method editor cannot be switched on there), 2 where it has one.
#include <windows.h>
#include <imm.h>

namespace {

BOOL CALLBACK Mark(HWND control, LPARAM) {
  HIMC imc = ImmGetContext(control);
  SetPropW(control, L"KelvoIme",
           reinterpret_cast<HANDLE>(static_cast<INT_PTR>(imc != nullptr ? 2 : 1)));
  if (imc != nullptr) ImmReleaseContext(control, imc);
  return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ProbeHook(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
    static const UINT probe = RegisterWindowMessageW(L"KelvoImeProbe");
    if (m->message == probe) EnumChildWindows(m->hwnd, Mark, 0);
  }
  return CallNextHookEx(nullptr, code, w, l);
}
