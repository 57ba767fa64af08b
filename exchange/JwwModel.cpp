// Construction, defaults and the small record operations of the drawing model.
#include "exchange/JwwGaibu.h"

#include "exchange/JwwEmitter.h"
#include "exchange/JwwKinds.h"
#include "exchange/JwwTape.h"

// The emitter has to exist before the body runs, because DataInit calls it at once.
TJGdata::TJGdata()
    : reader_(std::make_unique<jww::LineReader>()),
      emitter_(std::make_unique<jww::Emitter>(t_Mem, t_MemN, MojiCode)) {
  DataInit();
}

TJGdata::~TJGdata() { DataFree(); }

void TJGdata::DataInit() {
  emitter_->Empty();
  emitter_->SaveTo(u"");
  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  for (int s = 1; s <= 10; ++s) Mojisyu[static_cast<std::size_t>(s)] = {3.0, 3.0, 0.0, 2};
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;
  CurLGrp = 0;
  CurLay = 0;
  CurCol = 1;
  CurLtp = 1;
  CurWid = 0;
  CurMjs = 1;
  CurMjsW = 2.0;
  CurMjsH = 2.0;
  CurMjsD = 0.0;
  CurMjsC = 1;
  CurFont.clear();
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());
  IPoints.assign(100, TJwwIndPoint{});
  IPointN = 0;
  WidF = false;

  // The attribute state starts where the output state starts, plus the reader's own fields.
  S_Init();
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

  EntSunLine = TJwwEntLine{};
  EntSunLine.att = TJwwEntAttr{0, 0, 0, 1, 1, 0, 0};
  EntSunLine.x2 = 1.0;

  EntN = 0;
  EntNo.clear();
  // Count and array are reset together, since Kind::At checks an index against the count and then
  // indexes the array. Clearing keeps the capacity for the next drawing.
  jww::ForEachKind([this](const auto& k) {
    k.Count(*this) = 0;
    k.Array(*this).clear();
  });

  t_PLineN = 0;
  t_PLine.clear();
  aCol = 0;
  aSCol = 0;
}

namespace {
template <class T>
void Release(std::vector<T>& v) {
  // Swapping with an empty temporary gives the storage back, which clear() would not do.
  std::vector<T>().swap(v);
}
}  // namespace

// EntN and the counts of the kinds keep their values here; DataInit is what sets them to zero and
// fills the layer tables again.
void TJGdata::DataFree() {
  emitter_->Release();  // nothing may throw here: the destructor comes this way
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  jww::ForEachKind([this](const auto& k) { Release(k.Array(*this)); });
  Release(t_PLine);
}

// NewEntity passes the kind's count as it stands before the record is appended, so no is a
// zero-based index: with three lines held, the fourth gets yn 1 and no 3.
void TJGdata::AddEntNo(int32_t yn, int32_t no) {
  TJwwEntNo& e = GrowAppend(EntNo, EntN);
  e.yn = yn;
  e.no = no;
}

// Copies the state as it is at this moment, so a later attribute change leaves entities already
// made as they were.
void TJGdata::GetCurAttr(TJwwEntAttr& att) {
  att.IPNo = w_IPNo;
  att.LGrp = w_LGrp;
  att.Lay = w_Lay;
  att.Col = w_Col;
  att.Ltp = w_Ltp;
  att.Wid = w_Wid;
  att.Attr = w_Attr;
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2) { a1 = a2; }
