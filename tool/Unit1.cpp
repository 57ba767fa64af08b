#include "tool/Unit1.h"

#include <new>

#include "exchange/JwwEngines.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/replace.h"
#include "tool/DatFile.h"
#include "tool/Form1Def.h"
#include "tool/Preview.h"
#include "tool/RadiusRules.h"
#include "util/NumberText.h"

TForm1* Form1 = nullptr;

namespace {

const char16_t kTempName[] = u"JWC_TEMP.TXT";

// Why a confirmed result was not written, for the user: the system's reason for a failed save,
// or this one when memory ran short on the way.
const char16_t kNoMemory[] = u"メモリが足りません。";

// The status line behind the message that tells it.
const char16_t kNotWrittenStatus[] = u"結果を書き込めませんでした";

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
  // The status line's text was fitted to the line at the old dpi.
  OnDpiChanged = [this] { UpdateStatus(); };
  Button1->OnClick = [this] { Button1Click(); };
  Button2->OnClick = [this] { Button2Click(); };
  for (const TModeDef& m : kModes) Radio(m)->OnClick = [this] { UpdateStatus(); };
  for (const TValueBox& b : ValueBoxes()) {
    platform::Edit* box = Box(*b.value);
    const int32_t n = b.value->box;
    box->OnChange = [this, n] { EditChange(n); };
    box->OnTextSet = [this] { UpdateStatus(); };
  }
}

platform::RadioButton* TForm1::Radio(const TModeDef& m) const {
  return Find<platform::RadioButton>(m.radio);
}

platform::Edit* TForm1::Box(const TModeValue& v) const { return Find<platform::Edit>(v.edit); }

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormShow() {
  const std::u16string exe = platform::ProgramPath();
  AppPath = FolderOfPath(exe);
  DatFile = DatPathOf(exe);
  OpenDatFile();

  // A mode outside the table shows as the first one; rm itself keeps its value until the next
  // OK.
  const TModeDef* const stored = ModeOf(static_cast<int32_t>(rv.mode));
  Radio(kModes.front())->SetChecked(true);
  if (stored != nullptr) Radio(*stored)->SetChecked(true);

  for (const TValueBox& b : ValueBoxes()) Box(*b.value)->SetText(FloatToText(rv.*(b.value->field)));
  LabelM->SetText(u"");
  OKflag = false;

  // What a killed run left beside the hand-over file goes now, whatever the user chooses. With
  // too little memory for it, it goes at the next save instead.
  try {
    platform::RemoveLeftoverTempFiles(AppPath + kTempName);
  } catch (const std::bad_alloc&) {
  }
  // A drawing too large for the memory there is reads like one that cannot be read at all:
  // the model is freed, the status line says why, and OK writes nothing.
  try {
    JG = std::make_unique<TJGdata>();
    TempRead = JG->OpenTempFile(AppPath + kTempName);
    if (!TempRead) NotReadText = u"JWC_TEMP.TXT を読み込めません";
    JG->S_Init();
  } catch (const std::bad_alloc&) {
    JG.reset();
    TempRead = false;
    NotReadText = u"メモリが足りないため JWC_TEMP.TXT を読み込めません";
  }
  if (!TempRead) LabelM->SetText(NotReadText);

  // The first focus is where the user will type: the checked mode's own value box, its whole
  // text selected, so that typing replaces it.
  Box((stored != nullptr ? *stored : kModes.front()).own)->SetFocus();

  Previewing = true;
  UpdateStatus();
}

TRadiusChoice TForm1::ChoiceInDialog(TValueReads& reads) const {
  TRadiusChoice c;
  c.mode = kModes.front().mode;
  for (const TModeDef& m : kModes)
    if (Radio(m)->Checked()) c.mode = m.mode;
  for (const TValueBox& b : ValueBoxes())
    reads[static_cast<std::size_t>(b.value->box - 1)] = ReadValueText(Box(*b.value)->Text());
  TakeValues(reads, c);
  return c;
}

namespace {

bool Anything(const std::u16string&) { return true; }

}  // namespace

// The most exact text that fits the line; where that is shortened, the whole one shows as the
// line's tooltip. A refusal has its own colour, except where the form shows the system's.
void TForm1::ShowStatus(const std::function<std::u16string(const TextFits&)>& text,
                        bool refusal) {
  const std::u16string shown =
      text([this](const std::u16string& t) { return LabelM->TextFits(t); });
  const std::u16string whole = text(Anything);
  LabelM->SetTextColor(refusal ? kRefusalColor : platform::kDefaultColor);
  if (LabelM->Text() != shown) LabelM->SetText(shown);
  LabelM->SetHint(whole != shown ? whole : u"");
}

void TForm1::ShowStatus(const std::u16string& text, bool refusal) {
  LabelM->SetTextColor(refusal ? kRefusalColor : platform::kDefaultColor);
  if (LabelM->Text() != text) LabelM->SetText(text);
  LabelM->SetHint(u"");
}

// What OK would do, or why it would refuse: the same reading of the boxes and the same rule as
// OK's, on the model as it was read (nothing here changes it). Without a model the status line
// keeps saying why, except while a refused OK's reason still holds.
void TForm1::UpdateStatus() {
  if (!Previewing || Closed()) return;
  try {
    TValueReads reads{};
    const TRadiusChoice c = ChoiceInDialog(reads);
    const TRefusal refused = FirstRefused(static_cast<int32_t>(c.mode), reads);
    if (refused.box != nullptr && (Refused || (TempRead && JG))) {
      ShowStatus([&](const TextFits& fits) { return RefusalText(refused, fits); }, true);
      return;
    }
    if (!TempRead || !JG) {
      ShowStatus(NotReadText);
      return;
    }
    const TRadiusSummary summary = SummarizeRadii(*JG, c);
    ShowStatus([&](const TextFits& fits) { return PreviewText(summary, fits); }, false);
  } catch (const std::bad_alloc&) {
    // Only the status line's news is lost; the dialog and OK work on.
  }
}

void TForm1::Button1Click() {
  // The checked button decides the mode; the values it uses must be numbers, its own value and
  // its minimum above 0. What was read stays read either way, so that a later Cancel saves it.
  TValueReads reads{};
  rv = ChoiceInDialog(reads);
  const TRefusal refused = FirstRefused(static_cast<int32_t>(rv.mode), reads);
  if (refused.box != nullptr) {
    // The dialog stays open; the user is told which value and why, and finds the focus there:
    // always a box of the checked mode, so typing there keeps the mode.
    Refused = true;
    ShowStatus([&](const TextFits& fits) { return RefusalText(refused, fits); }, true);
    Box(*refused.box->value)->SetFocus();
    platform::DefaultBeep();
    return;
  }
  OKflag = true;
  Close();
}

// A user who types a value means its mode: without this, a factor typed while another mode is
// checked would change every radius by that other mode. Only the user's changes come here, so
// the texts FormShow sets and a mere change of focus choose nothing.
void TForm1::EditChange(int32_t box) {
  const TValueBox b = ValueBoxOf(box);
  if (b.mode != nullptr && !Radio(*b.mode)->Checked()) Radio(*b.mode)->SetChecked(true);
  UpdateStatus();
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
      const TRadiusChoice& choice = rv;
      LabelM->SetText(u"円データ変更中です");
      LabelM->Repaint();
      ChangeCircleRadii(*JG, choice);
      LabelM->SetText(u"円弧・楕円データ変更中です");
      LabelM->Repaint();
      ChangeArcRadii(*JG, choice);
      // The result goes over the hand-over file: a large walk writes it there as it goes.
      jww::ResultGoesTo(*JG, AppPath + kTempName);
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
    // The user must not take the closed dialog for a changed drawing, nor a line that still
    // says the file is being made for one that is on its way.
    exitCode_ = 1;
    try {
      ShowStatus(std::u16string(kRefusalMark) + kNotWrittenStatus, true);
      LabelM->Repaint();
      const std::u16string reason =
          noMemory ? std::u16string(kNoMemory) : why != 0 ? platform::SystemErrorText(why) : u"";
      platform::ShowErrorMessage(this, Caption(), NotWrittenMessage(reason));
    } catch (const std::bad_alloc&) {
      // Not even the message fits: the exit code still tells the host.
    }
  }
}
