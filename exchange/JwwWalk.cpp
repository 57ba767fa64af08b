// Re-emission of the whole drawing: every entity of the index with its own attributes (or the
// caller's overrides), and the variant that gathers polyline lines back into runs.
#include <algorithm>
#include <exception>

#include "exchange/JwwWalk.h"
#include "exchange/JwwEmitter.h"
#include "exchange/JwwEncoding.h"
#include "exchange/JwwGaibu.h"
#include "exchange/JwwKinds.h"
#include "util/MyFunc.h"

namespace {

// A layer group or layer override applies only when it names a real group or layer (0..15);
// otherwise the entity keeps its own.
int32_t LayerOrOwn(int32_t over, int32_t own) { return (over >= 0 && over <= 15) ? over : own; }
// Every other override applies unless it is -1, which keeps the entity's own value.
int32_t ValueOrOwn(int32_t over, int32_t own) { return over == -1 ? own : over; }

constexpr int32_t kEscEvery = 100;

// A line held back for its polyline run: its curve number and its position in EntNo.
struct HeldLine {
  int32_t crv;
  int32_t pos;
};

// Brings the held lines into ascending curve-number order, keeping index order within a curve.
// A model from the hand-over file is already in that order (curve numbers grow with the file),
// so this usually only checks. Otherwise a counting pass when the numbers are dense enough for a
// table of them, and a stable sort when they are sparse.
void GroupByCurve(std::vector<HeldLine>& held, int32_t highest) {
  auto byCurve = [](const HeldLine& a, const HeldLine& b) { return a.crv < b.crv; };
  if (std::is_sorted(held.begin(), held.end(), byCurve)) return;
  const std::size_t m = held.size();
  if (static_cast<std::size_t>(highest) <= 4 * m + 4096) {
    std::vector<std::size_t> start(static_cast<std::size_t>(highest) + 2, 0);
    for (const HeldLine& h : held) ++start[static_cast<std::size_t>(h.crv) + 1];
    for (std::size_t j = 1; j < start.size(); ++j) start[j] += start[j - 1];
    std::vector<HeldLine> out(m);
    for (const HeldLine& h : held) out[start[static_cast<std::size_t>(h.crv)]++] = h;
    held.swap(out);
  } else {
    std::stable_sort(held.begin(), held.end(), byCurve);
  }
}

}  // namespace

// ---- shared steps of the emitters

// Most entities repeat the state in force: each command's own test that nothing changed is
// made here first, so that case costs no call.
void TJGdata::Emission::EmitLayer(const TJwwEntAttr& att, const Overrides& o) {
  const int32_t lgrp = LayerOrOwn(o.lgrp, att.LGrp);
  if (d.w_FlgLGrp || lgrp != d.w_LGrp) d.S_LGrp(lgrp);
  const int32_t lay = LayerOrOwn(o.lay, att.Lay);
  if (d.w_FlgLay || lay != d.w_Lay) d.S_Lay(lay);
}

void TJGdata::Emission::EmitLineStyle(const TJwwEntAttr& att, const Overrides& o) {
  const int32_t col = ValueOrOwn(o.col, att.Col);
  if (d.w_FlgCol || col != d.w_Col) d.S_Col(col, 0);
  const int32_t ltp = ValueOrOwn(o.ltp, att.Ltp);
  if (d.w_FlgLtp || ltp != d.w_Ltp) d.S_Ltp(ltp, 0);
  if (d.WidF) d.S_Wid(ValueOrOwn(o.wid, att.Wid));
}

void TJGdata::Emission::EmitTextStyle(const TJwwEntText& t, const Overrides& o) {
  if (o.textCol == -1) {
    d.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    // A forced text colour needs the explicit style, which is the only one that carries one.
    d.S_Mjs(0, t.mw, t.mh, t.md, o.textCol, 0);
  }
  d.S_Mbs(ValueOrOwn(o.cc, t.cc));
  d.S_Font(t.fo);
}

void TJGdata::Emission::EmitSolidColour(const TJwwEntAttr& att, int32_t color,
                                        const Overrides& o) {
  if (o.col == -1) {
    if (att.Col == 10) {
      d.S_SCol(color);
    } else {
      d.S_Col(att.Col, 0);
    }
  } else if (o.col == 10) {
    d.S_SCol(o.solidRgb);
  } else {
    d.S_Col(o.col, 0);
  }
}

// The host applies "z1" … "z5" to the next entity it reads. When the geometry command refused
// the entity, those lines would land on whatever entity comes next, so they are taken back. The
// state lines before them stay: they only repeat what the following entities set anyway.
template <class Geometry>
void TJGdata::Emission::AttrThenGeometry(int32_t attr, Geometry&& geometry) {
  const int32_t before = d.t_MemN;
  d.S_Attr(attr);
  const int32_t afterAttr = d.t_MemN;
  geometry();
  if (d.t_MemN == afterAttr && afterAttr != before) d.emitter_->TakeBack(before);
}

// ---- the emitters, one per kind

void TJGdata::Emission::Emit(jww::KindTag<kEntLine>, int32_t index, const Overrides& o) {
  const TJwwEntLine& e = d.EntLine[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitLineStyle(e.att, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_Line(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::Emission::S_EntLineP(int32_t index, bool runGoesOn, int32_t& curve,
                                   const Overrides& o) {
  const TJwwEntLine& e = d.EntLine[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitLineStyle(e.att, o);
  if (e.CrvNo > 0 && e.CrvNo != curve) {
    d.S_PLineStart();
    curve = e.CrvNo;
  }
  AttrThenGeometry(e.att.Attr, [&] { d.S_Line(e.x1, e.y1, e.x2, e.y2); });
  if (!runGoesOn || curve <= 0) {
    if (curve > 0) d.S_PLineEnd();
    curve = 0;
  }
}

void TJGdata::Emission::Emit(jww::KindTag<kEntCirc>, int32_t index, const Overrides& o) {
  const TJwwEntCircle& e = d.EntCirc[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitLineStyle(e.att, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_Circle(e.cx, e.cy, e.cr); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntArc>, int32_t index, const Overrides& o) {
  const TJwwEntArc& e = d.EntArc[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitLineStyle(e.att, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntText>, int32_t index, const Overrides& o) {
  const TJwwEntText& e = d.EntText[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitTextStyle(e, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntPnt>, int32_t index, const Overrides& o) {
  const TJwwEntPnt& e = d.EntPnt[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  d.S_PCol(ValueOrOwn(o.col, e.att.Col), 0);
  d.S_Wid(ValueOrOwn(o.wid, e.att.Wid));
  d.S_Attr(e.att.Attr);
  d.S_Ten(e.px, e.py);  // a point is always written
}

void TJGdata::Emission::Emit(jww::KindTag<kEntMark>, int32_t index, const Overrides& o) {
  const TJwwEntMark& e = d.EntMark[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  d.S_PCol(ValueOrOwn(o.col, e.att.Col), 0);
  d.S_Wid(ValueOrOwn(o.wid, e.att.Wid));
  d.S_Attr(e.att.Attr);
  d.S_Mark(e.px, e.py, e.bai, e.ang, e.cod);  // a mark is always written
}

// A dimension: layer and attribute bits of its own, colour, line type and width of its line,
// style, cc and font of its text.
void TJGdata::Emission::Emit(jww::KindTag<kEntDim>, int32_t index, const Overrides& o) {
  const TJwwEntDim& e = d.EntDim[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitLineStyle(e.lin.att, o);
  EmitTextStyle(e.txt, o);
  AttrThenGeometry(e.att.Attr, [&] {
    d.S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2,
          e.txt.st);
  });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSld2>, int32_t index, const Overrides& o) {
  const TJwwEntSld2& e = d.EntSld2[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  d.S_Wid(ValueOrOwn(o.wid, e.att.Wid));
  AttrThenGeometry(e.att.Attr, [&] { d.S_Solid2(e.x1, e.y1, e.x2, e.y2); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSld3>, int32_t index, const Overrides& o) {
  const TJwwEntSld3& e = d.EntSld3[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSld4>, int32_t index, const Overrides& o) {
  const TJwwEntSld4& e = d.EntSld4[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSldC>, int32_t index, const Overrides& o) {
  const TJwwEntSldC& e = d.EntSldC[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSldE>, int32_t index, const Overrides& o) {
  const TJwwEntSldC& e = d.EntSldE[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  d.S_Wid(ValueOrOwn(o.wid, e.att.Wid));
  AttrThenGeometry(e.att.Attr, [&] { d.S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSldO>, int32_t index, const Overrides& o) {
  const TJwwEntSldD& e = d.EntSldO[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntSldG>, int32_t index, const Overrides& o) {
  const TJwwEntSldD& e = d.EntSldG[static_cast<std::size_t>(index)];
  EmitLayer(e.att, o);
  EmitSolidColour(e.att, e.Color, o);
  AttrThenGeometry(e.att.Attr, [&] { d.S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri); });
}

void TJGdata::Emission::Emit(jww::KindTag<kEntBlk>, int32_t, const Overrides&) {}

// An entry that does not name a record of its kind (possible only when a caller edited the
// public arrays) is skipped like an unknown kind, rather than read out of bounds.
void TJGdata::Emission::EmitEntity(const TJwwEntNo& e, const Overrides& o) {
  static_assert(std::apply(
                    [](const auto&... k) {
                      return (requires(Emission& m, const Overrides& v) {
                        m.Emit(jww::KindTag<std::decay_t<decltype(k)>::kCode>{}, 0, v);
                      } && ...);
                    },
                    jww::kKinds),
                "every kind of the table has its emission");
  jww::WithKind(e.yn, [&](const auto& k) {
    if (k.At(d, e.no) != nullptr) Emit(jww::KindTag<std::decay_t<decltype(k)>::kCode>{}, e.no, o);
  });
}

// ---- the two walks

void TJGdata::S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
  const Emission::Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
  Emission emission{*this};
  // A large drawing has its lines of numbers formatted by worker threads while the walk goes
  // on, and its result written to the file its save goes to (if the caller said which, see
  // jww::ResultGoesTo). Without them (a small drawing, or no
  // thread to be had) the same lines are written here.
  emitter_->BeginWalk(EntN, jww::ResultEncoding(MojiCode));
  try {
    if (Zusun) emitter_->AppendLine(u"bz");
    for (int32_t i = 0; i < EntN; ++i) {
      // Escape drops everything, also what the caller sent before, so the host never gets half
      // a drawing after its "hd".
      if (i % kEscEvery == 0 && EscPressed()) {
        StopJwwGaibu();
        break;
      }
      emission.EmitEntity(EntNo[static_cast<std::size_t>(i)], o);
    }
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
    emitter_->EndWalk();
  } catch (...) {
    emitter_->AbortWalk();
    throw;
  }
}

// Lines that came inside a polyline run are held back and written after everything else, one run
// per curve number in ascending order. The held lines are gathered once in the main walk, so the
// cost is that of the walk plus one step per curve number, not curve numbers times entities.
void TJGdata::S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8) {
  const Emission::Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
  Emission emission{*this};
  if (Zusun) emitter_->AppendLine(u"bz");
  int32_t highest = 0;
  bool aborted = false;
  std::vector<HeldLine> held;

  for (int32_t i = 0; i < EntN; ++i) {
    if (i % kEscEvery == 0 && EscPressed()) {
      aborted = true;
      break;
    }
    const TJwwEntNo& e = EntNo[static_cast<std::size_t>(i)];
    if (e.yn != kEntLine) {
      emission.EmitEntity(e, o);
      continue;
    }
    if (e.no < 0 || e.no >= EntLineN) continue;
    const int32_t crv = EntLine[static_cast<std::size_t>(e.no)].CrvNo;
    if (crv > 0) {
      held.push_back({crv, i});
      highest = std::max(highest, crv);
    } else {
      emission.Emit(jww::KindTag<kEntLine>{}, e.no, o);  // a free line: no run is open here
    }
  }

  if (!aborted && highest > 0) {
    GroupByCurve(held, highest);
    std::size_t k = 0;
    // The key is polled once per curve number, also for numbers that hold no line.
    for (int64_t j = 1; j <= highest; ++j) {
      if (EscPressed()) {
        aborted = true;
        break;
      }
      int32_t curve = 0;
      for (; k < held.size() && held[k].crv == j; ++k) {
        const bool runGoesOn = k + 1 < held.size() && held[k + 1].crv == j;
        emission.S_EntLineP(EntNo[static_cast<std::size_t>(held[k].pos)].no, runGoesOn, curve, o);
      }
    }
  }

  if (aborted) StopJwwGaibu();
  S_LGrp(CurLGrp);
  S_Lay(CurLay);
}
