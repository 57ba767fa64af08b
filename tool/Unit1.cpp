#include "tool/Unit1.h"

#include <new>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/replace.h"
#include "tool/DatFile.h"
#include "tool/Form1Def.h"
#include "tool/RadiusRules.h"
#include "util/NumberText.h"

TForm1* Form1 = nullptr;

int32_t ModeOfValueBox(int32_t box) {
  constexpr int32_t kModes[] = {0, 1, 2, 3, 4, 3, 4};
  return box >= 1 && box <= 7 ? kModes[box - 1] : -1;
}

namespace {

const char16_t kTempName[] = u"JWC_TEMP.TXT";

// Why a confirmed result was not written, for the user: the system's reason for a failed save,
// or this one when memory ran short on the way.
const char16_t kNoMemory[] = u"メモリが足りません。";

// The one message for a result that could not be written: the hand-over file holds no result,
// so the host leaves the drawing as it was.
std::u16string NotWrittenMessage(const std::u16string& reason) {
  std::u16string text = u"結果を JWC_TEMP.TXT に書き込めませんでした。\n図面は変更されていません。";
  if (!reason.empty()) text += u"\n\n理由: " + reason;
  return text;
}

}  // namespace

TForm1::TForm1()
    : platform::Form(Form1Def()),
      Panel1(Find<platform::Panel>(u"Panel1")),
      Panel2(Find<platform::Panel>(u"Panel2")),
      Button1(Find<platform::Button>(u"Button1")),
      Button2(Find<platform::Button>(u"Button2")),
      RadioButton1(Find<platform::RadioButton>(u"RadioButton1")),
      Edit1(Find<platform::Edit>(u"Edit1")),
      RadioButton2(Find<platform::RadioButton>(u"RadioButton2")),
      Edit2(Find<platform::Edit>(u"Edit2")),
      RadioButton3(Find<platform::RadioButton>(u"RadioButton3")),
      Edit3(Find<platform::Edit>(u"Edit3")),
      RadioButton4(Find<platform::RadioButton>(u"RadioButton4")),
      Edit4(Find<platform::Edit>(u"Edit4")),
      RadioButton5(Find<platform::RadioButton>(u"RadioButton5")),
      Edit5(Find<platform::Edit>(u"Edit5")),
      Label2(Find<platform::Label>(u"Label2")),
      Edit6(Find<platform::Edit>(u"Edit6")),
      Label3(Find<platform::Label>(u"Label3")),
      Edit7(Find<platform::Edit>(u"Edit7")),
      LabelM(Find<platform::Label>(u"LabelM")) {
  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };
  Button1->OnClick = [this] { Button1Click(); };
  Button2->OnClick = [this] { Button2Click(); };
  platform::Edit* const boxes[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7};
  for (int32_t box = 1; box <= 7; ++box)
    boxes[box - 1]->OnChange = [this, box] { EditChange(box); };
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormShow() {
  const std::u16string exe = platform::ProgramPath();
  AppPath = FolderOfPath(exe);
  DatFile = DatPathOf(exe);
  OpenDatFile();

  // A mode outside 1..4 shows as the first one; rm itself keeps its value until the next OK.
  RadioButton1->SetChecked(true);
  if (rm == 1) RadioButton2->SetChecked(true);
  if (rm == 2) RadioButton3->SetChecked(true);
  if (rm == 3) RadioButton4->SetChecked(true);
  if (rm == 4) RadioButton5->SetChecked(true);

  Edit1->SetText(FloatToText(r1));
  Edit2->SetText(FloatToText(r2));
  Edit3->SetText(FloatToText(r3));
  Edit4->SetText(FloatToText(r4));
  Edit5->SetText(FloatToText(r5));
  Edit6->SetText(FloatToText(r6));
  Edit7->SetText(FloatToText(r7));
  LabelM->SetText(u"");
  OKflag = false;

  // What a killed run left beside the hand-over file goes now, whatever the user chooses.
  platform::RemoveLeftoverTempFiles(AppPath + kTempName);
  // A drawing too large for the memory there is reads like one that cannot be read at all:
  // the model is freed, the status line says why, and OK writes nothing.
  try {
    JG = std::make_unique<TJGdata>();
    TempRead = JG->OpenTempFile(AppPath + kTempName);
    if (!TempRead) LabelM->SetText(u"JWC_TEMP.TXT を読み込めません");
    JG->S_Init();
  } catch (const std::bad_alloc&) {
    JG.reset();
    TempRead = false;
    LabelM->SetText(u"メモリが足りないため JWC_TEMP.TXT を読み込めません");
  }

  // The first focus is where the user will type: the checked mode's own value box, its whole
  // text selected, so that typing replaces it.
  platform::Edit* const own[] = {Edit1, Edit2, Edit3, Edit4, Edit5};
  own[rm >= 1 && rm <= 4 ? rm : 0]->SetFocus();
}

void TForm1::Button1Click() {
  rm = 0;
  if (RadioButton2->Checked()) rm = 1;
  if (RadioButton3->Checked()) rm = 2;
  if (RadioButton4->Checked()) rm = 3;
  if (RadioButton5->Checked()) rm = 4;

  r1 = TextToFloat(Edit1->Text());
  r2 = TextToFloat(Edit2->Text());
  r3 = TextToFloat(Edit3->Text());
  r4 = TextToFloat(Edit4->Text());
  r5 = TextToFloat(Edit5->Text());
  r6 = TextToFloat(Edit6->Text());
  r7 = TextToFloat(Edit7->Text());

  // Every value that must be positive is checked, whatever the mode; the increments may be
  // anything. A refused OK says nothing and keeps the dialog as it is.
  if (r1 > 0.0 && r2 > 0.0 && r3 > 0.0 && r6 > 0.0 && r7 > 0.0) {
    OKflag = true;
    Close();
  }
}

// A user who types a value means its mode: without this, a factor typed while another mode is
// checked would change every radius by that other mode. Only the user's changes come here, so
// the texts FormShow sets and a mere change of focus choose nothing.
void TForm1::EditChange(int32_t box) {
  platform::RadioButton* const modes[] = {RadioButton1, RadioButton2, RadioButton3,
                                          RadioButton4, RadioButton5};
  const int32_t mode = ModeOfValueBox(box);
  if (mode >= 0 && !modes[mode]->Checked()) modes[mode]->SetChecked(true);
}

void TForm1::Button2Click() {
  OKflag = false;
  Close();
}

void TForm1::FormClose() {
  // From the first progress text on, no message is handled until the process ends: the
  // status line is painted by hand and only the Escape key is polled (by S_EntAll).
  bool written = true;
  bool noMemory = false;
  unsigned long why = 0;  // the system's reason for a failed save
  if (OKflag && TempRead && JG) {
    try {
      const TRadiusChoice choice{.mode = static_cast<RadiusMode>(rm),
                                 .realRadius = r1,
                                 .drawingRadius = r2,
                                 .factor = r3,
                                 .realStep = r4,
                                 .drawingStep = r5,
                                 .realMinimum = r6,
                                 .drawingMinimum = r7};
      LabelM->SetText(u"円データ変更中です");
      LabelM->Repaint();
      ChangeCircleRadii(*JG, choice);
      LabelM->SetText(u"円弧・楕円データ変更中です");
      LabelM->Repaint();
      ChangeArcRadii(*JG, choice);
      JG->SendMem(u"hd");
      JG->S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
      LabelM->SetText(u"ファイル生成中です");
      LabelM->Repaint();
      JG->S_LGrp(JG->CurLGrp);
      JG->S_Lay(JG->CurLay);
      if (!JG->SaveTempFile(AppPath + kTempName)) {
        written = false;
        why = platform::LastReplaceError();
      }
    } catch (const std::bad_alloc&) {
      // Memory ran short somewhere between OK and the save. Nothing has been written: the
      // walk writes only a temporary file, which goes with the model.
      written = false;
      noMemory = true;
    }
  }
  JG.reset();
  SaveDatFile();
  if (!written) {
    // The user must not take the closed dialog for a changed drawing.
    exitCode_ = 1;
    try {
      const std::u16string reason =
          noMemory ? std::u16string(kNoMemory) : why != 0 ? platform::SystemErrorText(why) : u"";
      platform::ShowErrorMessage(this, Caption(), NotWrittenMessage(reason));
    } catch (const std::bad_alloc&) {
      // Not even the message fits: the exit code still tells the host.
    }
  }
}
