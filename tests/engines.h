// The settings of the model's engines that tests tune, in one place: from what size on, and on
// how many threads, the tape of a text is made ahead and the walk hands its lines of numbers to
// workers and writes its result during the walk; and what the engines are doing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/JwwWalk.h"
#include "exchange/JwwEngines.h"
#include "exchange/JwwReadRules.h"

// What tests reach inside the model, in one place: the attribute state, the record operations,
// the reader's record rules and the re-emission's steps. Each test file builds its own checks
// on these.
struct TJGdataTestAccess {
  // The attribute state, field by field.
  struct State {
    bool &FlgLGrp, &FlgLay, &FlgCol, &FlgLtp, &FlgWid, &FlgMjs, &FlgMbs, &FlgFont, &FlgPCol,
        &FlgSCol;
    int32_t &IPNo, &LGrp, &Lay, &Col, &Ltp, &Wid, &Mjs;
    double &MjsW, &MjsH, &MjsD;
    int32_t &MjsC, &Mbs;
    std::u16string& Font;
    int32_t& Attr;
    int32_t& CrvNo;
    bool &CrvFl, &DimFl;
    int32_t &PtCol, &SlCol;
  };
  static State W(TJGdata& d) {
    return {d.w_FlgLGrp, d.w_FlgLay, d.w_FlgCol,  d.w_FlgLtp, d.w_FlgWid, d.w_FlgMjs,
            d.w_FlgMbs,  d.w_FlgFont, d.w_FlgPCol, d.w_FlgSCol, d.w_IPNo,  d.w_LGrp,
            d.w_Lay,     d.w_Col,    d.w_Ltp,    d.w_Wid,    d.w_Mjs,   d.w_MjsW,
            d.w_MjsH,    d.w_MjsD,   d.w_MjsC,   d.w_Mbs,    d.w_Font,  d.w_Attr,
            d.w_CrvNo,   d.w_CrvFl,  d.w_DimFl,  d.w_PtCol,  d.w_SlCol};
  }
  // Read only: the same fields of a model the test does not change.
  static State W(const TJGdata& d) { return W(const_cast<TJGdata&>(d)); }

  static void AddEntNo(TJGdata& d, int32_t yn, int32_t no) { d.AddEntNo(yn, no); }
  static void GetCurAttr(TJGdata& d, TJwwEntAttr& a) { d.GetCurAttr(a); }
  // The reader's record rules and the re-emission's steps over d.
  static jww::Reading Reading(TJGdata& d) { return jww::Reading(d); }
  static TJGdata::Emission Emission(TJGdata& d) { return {d}; }
  using Overrides = TJGdata::Emission::Overrides;
};

namespace engines {

// Texts from `from` bytes on have their tape made ahead by `workers` threads (0: as many as
// suit the CPUs) in blocks of `block` bytes. helps: whether the reading thread makes blocks too
// while it waits (else the workers make every block).
inline void ReadAhead(TJGdata& d, std::size_t from, std::size_t block, unsigned workers,
                      bool helps = true) {
  jww::LineReader& r = TJGdataEngines::Reader(d);
  r.aheadFrom = from;
  r.aheadBlock = block;
  r.aheadWorkers = workers;
  r.aheadReaderHelps = helps;
}
// No text has its tape made ahead.
inline void ReadAlone(TJGdata& d) { TJGdataEngines::Reader(d).aheadFrom = SIZE_MAX; }
// Walks of `from` entities on hand their lines of numbers to `workers` threads (0: as many as
// suit the CPUs). helps: whether the walk makes blocks of lines too while it waits (else the
// workers make every block).
inline void WalkOnWorkers(TJGdata& d, int32_t from, int workers, bool helps = true) {
  jww::Emitter& e = TJGdataEngines::Emitter(d);
  e.workersFrom = from;
  e.workers = workers;
  e.walkHelps = helps;
}
// Walks of `from` entities on (with workers) write their result during the walk.
inline void ResultAhead(TJGdata& d, int32_t from) {
  TJGdataEngines::Emitter(d).resultAheadFrom = from;
}

// The threads that would make the tape ahead.
inline unsigned AheadWorkers(const TJGdata& d) { return TJGdataEngines::Reader(d).AheadWorkers(); }
// Whether the walk hands its lines of numbers to workers now.
inline bool Walking(const TJGdata& d) { return TJGdataEngines::Emitter(d).Walking(); }
// Whether the result is being written during the walk.
inline bool WritingAhead(const TJGdata& d) { return TJGdataEngines::Emitter(d).WritingAhead(); }

}  // namespace engines
