// The drawing model of the host CAD's hand-over file and its command output.
//
// TJGdata reads JWC_TEMP.TXT into one array per entity kind plus an index (EntNo) that keeps
// the order of arrival, and writes host commands through a command buffer (t_Mem). The same
// attribute state (w_*) serves the reader, the state commands and the appenders.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/JwwGrowth.h"
#include "exchange/JwwKindCodes.h"
#include "exchange/JwwCommandLines.h"

struct TJwwIndPoint {
  bool flg = false;
  double x = 0.0;
  double y = 0.0;
  int32_t sta = 0;  // 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

struct TJwwEntNo {
  int32_t yn = 0;  // entity kind code
  int32_t no = 0;  // index in that kind's array
};

struct TJwwEntAttr {
  int32_t IPNo = 0;
  int32_t LGrp = 0;
  int32_t Lay = 0;
  int32_t Col = 0;
  int32_t Ltp = 0;
  int32_t Wid = 0;
  int32_t Attr = 0;  // 1 "z1", 2 "z2", 4 "z3", 8 "z4", 16 "z5"
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int32_t CrvNo = 0;  // polyline run number, 0 for a free line
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
  double sa = 0.0, ea = 0.0;
  double he = 0.0;  // flatness ratio
  double ka = 0.0;
};

struct TJwwEntText {
  TJwwEntAttr att;   // att.Col: the text colour of the style
  int32_t no = 0;    // keyword code 0..9: ch cv cs cr co cp ct ck cz c2
  int32_t cc = 0;
  int32_t cn = 0;    // text style, 1..10 from Mojisyu, otherwise own size and colour
  double mw = 0.0, mh = 0.0, md = 0.0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  std::u16string fo;
  std::u16string st;
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
  double bai = 0.0;
  double ang = 0.0;
  int32_t cod = 0;
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;
  TJwwEntText txt;
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
  std::u16string nam;
};

struct TJwwEntSld2 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int32_t Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
};

struct TJwwEntSldC {
  TJwwEntAttr att;
  int32_t Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  int32_t fl = 0;
};

struct TJwwEntSldD {
  TJwwEntAttr att;
  int32_t Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  double ri = 0.0;
};

struct TJwwPLine {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwMojisyu {
  double mw = 0.0, mh = 0.0, md = 0.0;
  int32_t mc = 0;
};

struct TJGdataTestAccess;
struct TJGdataEngines;
namespace jww {
class Emitter;
class LineReader;
class Reading;
}

class TJGdata {
  friend struct TJGdataTestAccess;  // what tests reach inside the model (tests/engines.h)
  friend struct TJGdataEngines;  // the engines' handles (exchange/JwwEngines.h)
  friend class jww::Reading;     // the reader's record rules (exchange/JwwReadRules.h)

 private:
  // Attribute state, shared by the reader, the state commands and the appenders.
  bool w_FlgLGrp = false, w_FlgLay = false, w_FlgCol = false, w_FlgLtp = false,
       w_FlgWid = false, w_FlgMjs = false, w_FlgMbs = false, w_FlgFont = false,
       w_FlgPCol = false, w_FlgSCol = false;
  int32_t w_IPNo = 0;
  int32_t w_LGrp = 0, w_Lay = 0, w_Col = 0, w_Ltp = 0, w_Wid = 0;
  int32_t w_Mjs = 0;
  double w_MjsW = 0.0, w_MjsH = 0.0, w_MjsD = 0.0;
  int32_t w_MjsC = 0;
  int32_t w_Mbs = 0;
  std::u16string w_Font;
  int32_t w_Attr = 0;
  int32_t w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
  int32_t w_PtCol = 0;
  int32_t w_SlCol = 0;
  // The engines: the one that reads the lines of a hand-over text (a large one with blocks read
  // ahead), and the one that writes a large walk's lines of numbers on workers and its result
  // to the file its save goes to, ahead of the save (exchange/JwwEngines.h).
  std::unique_ptr<jww::LineReader> reader_;
  std::unique_ptr<jww::Emitter> emitter_;

 public:
  // Drawing settings.
  bool MojiCode = false;
  double Jikukaku = 0.0;
  std::u16string ZumenFile;
  std::array<double, 16> LGrpScale{};       // layer group g at index g
  double ZumenXsize = 0.0, ZumenYsize = 0.0;
  std::array<TJwwMojisyu, 11> Mojisyu{};    // style s at index s (index 0 unused)
  std::array<int32_t, 357> RGB{};           // slot k at index k (index 0 unused)
  bool Zusun = false;
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;
  int32_t CurLGrp = 0, CurLay = 0, CurCol = 0, CurLtp = 0, CurWid = 0, CurMjs = 0;
  double CurMjsW = 0.0, CurMjsH = 0.0, CurMjsD = 0.0;
  int32_t CurMjsC = 0;
  std::u16string CurFont;
  std::vector<TJwwIndPoint> IPoints;  // point number k at index k, 1..99
  int32_t IPointN = 0;
  bool WidF = false;
  std::vector<int32_t> LGrpStat;
  std::vector<std::u16string> LGrpName;
  std::vector<int32_t> LayStat;          // layer group × 16 + layer
  std::vector<std::u16string> LayName;

  // Entities.
  int32_t EntN = 0;
  std::vector<TJwwEntNo> EntNo;
  int32_t EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine;
  int32_t EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int32_t EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int32_t EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int32_t EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int32_t EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int32_t EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int32_t EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int32_t EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int32_t EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int32_t EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int32_t EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int32_t EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int32_t EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int32_t EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;

  // Output side.
  int32_t t_MemN = 0;
  // The lines, kept as the bytes of the result file; to a reader the array of text lines it is
  // (exchange/JwwCommandLines.h).
  jww::CommandLines t_Mem;
  int32_t t_PLineN = 0;
  std::vector<TJwwPLine> t_PLine;

  // Colours last set by the appenders.
  int32_t aCol = 0;
  int32_t aSCol = 0;

  // ---- model (JwwModel.cpp)
  TJGdata();
  virtual ~TJGdata();
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;
  void DataInit();
  void DataFree();
  void CopyEntAttr(TJwwEntAttr& a1, const TJwwEntAttr& a2);

  // ---- reader (JwwReadRules.cpp)
  // True exactly when the file existed and was read and decoded; otherwise nothing is parsed.
  // Sets MojiCode from the file's encoding, then parses the text as ParseTempText does.
  bool OpenTempFile(const std::u16string& fn);
  // Parses decoded hand-over text, line by line, into the model (for callers that hold the
  // text in memory already). MojiCode is left as it is.
  void ParseTempText(std::u16string_view text);
  // The layer group and layer in force after the lines read (or the commands sent) so far: a
  // host that carries out a result file takes its final "lg"/"ly" from here.
  int32_t StateLGrp() const { return w_LGrp; }
  int32_t StateLay() const { return w_Lay; }

  // ---- command buffer and state commands (JwwStateCommands.cpp)
  void SendMem(const std::u16string& s);
  void StopJwwGaibu();
  void S_Init();
  bool SaveTempFile(const std::u16string& fn);
  void S_Comment(const std::u16string& s);
  void S_Area();
  void S_LGrp(int32_t lgrp);
  void S_Lay(int32_t lay);
  void S_Col(int32_t col, int32_t mode);
  void S_Ltp(int32_t ltp, int32_t mode);
  void S_Wid(int32_t wid);
  void S_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void S_Mbs(int32_t mbs);
  void S_Font(const std::u16string& fnt);
  void S_PCol(int32_t col, int32_t mode);
  void S_SCol(int32_t col);
  void S_SColRGB(int32_t r, int32_t g, int32_t b);
  void S_Attr(int32_t att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int32_t at1, int32_t at2, int32_t at3, int32_t at4, int32_t at5);

  // ---- entity commands (JwwEntityCommands.cpp)
  void S_Line(double x1, double y1, double x2, double y2);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLine();
  void S_PLineReset();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int32_t cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int32_t no, double x1, double y1, double x2, double y2, const std::u16string& m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                int32_t cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                double ri);

  // ---- re-emission (JwwWalk.cpp)
  void S_EntAll(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                int32_t a7, int32_t a8);
  void S_EntAllp(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                 int32_t a7, int32_t a8);

  // ---- appenders (JwwAppend.cpp)
  void A_LGrp(int32_t lgrp);
  void A_Lay(int32_t lay);
  void A_Col(int32_t col, int32_t mode);
  void A_Ltp(int32_t ltp, int32_t mode);
  void A_PCol(int32_t col, int32_t mode);
  void A_Wid(int32_t wid);
  void A_Mbs(int32_t mbs);
  void A_SCol(int32_t col);
  void A_Attr(int32_t att);
  void A_Mjs(int32_t mjs, double mw, double mh, double md, int32_t col, int32_t mode);
  void A_Font(const std::u16string& fnt);
  void A_SColRGB(int32_t r, int32_t g, int32_t b);

  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Ten(double ax, double ay);
  void A_Ten(const TJwwEntAttr& at, double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int32_t acod);
  void A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang,
              int32_t acod);
  void A_Circle(double ax, double ay, double ar);
  void A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
             double ah, double aka);
  void A_Text(int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Text(const TJwwEntAttr& at, int32_t ano, double ax1, double ay1, double ax2, double ay2,
              const std::u16string& am);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, const std::u16string& m);
  void A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2, double tx1,
             double ty1, double tx2, double ty2, const std::u16string& m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2, double ax3,
                double ay3, double ax4, double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int32_t acod);
  void A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int32_t acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari);

 private:
  // ---- model
  void AddEntNo(int32_t yn, int32_t no);
  void GetCurAttr(TJwwEntAttr& att);
  // AddEntNo, one more record of kind Kind by the growth rule, GetCurAttr (JwwKinds.h).
  template <int32_t Kind>
  auto& NewEntity();

  // The steps of the re-emission (JwwWalk.h).
  struct Emission;
};
