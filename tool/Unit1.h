// The radius dialog: the program's one window.
//
// Shown: load the settings, fill the controls, read JWC_TEMP.TXT into the model JG.
// Open: the status line tells what OK would do with the checked mode and the boxes' texts, or
// why it would refuse them.
// OK: read and check the seven values, then close; a refusal says why, puts the focus on the
// refused box and beeps. Closed after a checked OK: change the radii,
// write the host's commands over JWC_TEMP.TXT. Closed in any way: free JG, save the settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exchange/JwwGaibu.h"
#include "platform/form.h"
#include "tool/Modes.h"
#include "tool/Preview.h"
#include "tool/RadiusRules.h"

struct TForm1TestAccess;

class TForm1 : public platform::Form {
  friend struct TForm1TestAccess;

 public:
  platform::Panel* Panel1;
  platform::Panel* Panel2;
  platform::Button* Button1;
  platform::Button* Button2;
  platform::RadioButton* RadioButton1;
  platform::Edit* Edit1;
  platform::RadioButton* RadioButton2;
  platform::Edit* Edit2;
  platform::RadioButton* RadioButton3;
  platform::Edit* Edit3;
  platform::RadioButton* RadioButton4;
  platform::Edit* Edit4;
  platform::RadioButton* RadioButton5;
  platform::Edit* Edit5;
  platform::Label* Label2;
  platform::Edit* Edit6;
  platform::Label* Label3;
  platform::Edit* Edit7;
  platform::Label* LabelM;

  // Event handlers, wired to the form's and buttons' events.
  void FormShow();
  void Button1Click();
  void Button2Click();
  void FormClose();
  // The user changed the text of the value box Edit<box> (1..7): that box's mode is checked.
  void EditChange(int32_t box);
  // A box's text or the checked mode changed: the status line says anew what OK would do.
  void UpdateStatus();

  TForm1();
  ~TForm1() override;

 private:
  std::u16string AppPath;  // the program's folder, with its trailing separator
  std::u16string DatFile;  // the settings file: the program's path with ".dat"
  std::string DatRead;     // its bytes as read at the start (empty: none, or not all read)
  bool OKflag = false;     // a checked OK: the close writes the result
  // rm, the radius mode (mode: any number a settings file held, 0..4 after an OK), and the
  // values r1 ... r7, as the rules take them.
  TRadiusChoice rv;
  // JWC_TEMP.TXT was read. Without it the model is empty, and a result written from it would
  // tell the host to delete the selection while giving nothing back.
  bool TempRead = false;
  std::u16string NotReadText;  // the status line's text then
  bool Previewing = false;     // shown, and not yet closed: the status line follows the boxes
  bool Refused = false;        // an OK was refused

  platform::RadioButton* Radio(const TModeDef& m) const;
  platform::Edit* Box(const TModeValue& v) const;
  // The mode and the values as the dialog shows them now: the checked button decides the mode
  // (the first one when none is checked), each box's text its value (ReadValueText), kept in
  // reads with how it read.
  TRadiusChoice ChoiceInDialog(TValueReads& reads) const;
  // The status line: what OK would do, or, marked and in its own colour, why it would not.
  void ShowStatus(const std::u16string& text, bool refusal = false);
  void ShowStatus(const std::function<std::u16string(const TextFits&)>& text, bool refusal);

 public:
  std::unique_ptr<TJGdata> JG;  // the drawing model, from FormShow to FormClose

  void OpenDatFile();
  void SaveDatFile();

  // What the program ends with: 0, or 1 when a confirmed result could not be written (the user
  // has been told why).
  int ExitCode() const { return exitCode_; }

 private:
  int exitCode_ = 0;
};

// The one dialog of the program (set by the program block).
extern TForm1* Form1;

