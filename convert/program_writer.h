// The program text format: numbered blocks, coordinates, feed words, the
// jet-on and jet-off sequences, the header and the trailer. The only place
// that knows how a block is written.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "platform/machine_settings.h"

namespace kerflow {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the program's rounding needs 80-bit extended long double");

// A coordinate rounded to 0.01, an exact half going to the even neighbour:
// v x 100 and the x 0.01 are formed in extended precision, the result is
// stored as a double. Never a negative zero.
double RoundCoord(double v);

// Appends v in the general format with 15 significant digits: "." as the
// separator, no trailing zeros, no trailing point, no exponent, never "-0".
void FormatCoord(double v, std::string& out);
std::string FormatCoord(double v);

// The same-point test and the delay test compare against 0.005 held in
// extended precision; the double nearest to 0.005 lies just above it.
inline constexpr long double kSameTolerance = 0.005L;

// Two points are the same when |x2 - x1| + |y2 - y1| <= 0.005: the
// differences in double, the sum and the comparison in extended precision.
bool SamePoint(double x1, double y1, double x2, double y2);

// Seconds as a dwell's milliseconds: seconds x 1000 rounded half to even,
// written as a plain decimal integer.
std::string DwellMilliseconds(double seconds);

enum class TMoveMode { mmNone, mmIdle, mmWork };

// The extents of the cuts of a program; empty (Width 0) before the first.
struct TCutExtents {
  double MinX = 1e300;
  double MinY = 1e300;
  double MaxX = -1e300;
  double MaxY = -1e300;
  void Take(double x, double y) {
    MinX = x < MinX ? x : MinX;
    MinY = y < MinY ? y : MinY;
    MaxX = x > MaxX ? x : MaxX;
    MaxY = y > MaxY ? y : MaxY;
  }
  double Width() const { return MaxX >= MinX ? MaxX - MinX : 0; }
  double Height() const { return MaxY >= MinY ? MaxY - MinY : 0; }
};

// Takes the moves of a program writer in place of its blocks: the cuts of
// the standard conversion as pieces, for cut-ready order to rearrange.
class MoveRecorder {
 public:
  virtual ~MoveRecorder() = default;
  virtual void IdleTo(double x, double y) = 0;
  // A straight cut, or an arc about (i, j), from (from_x, from_y).
  virtual void CutTo(double from_x, double from_y, double x, double y, bool arc,
                     double i, double j, bool clockwise) = 0;
};

// Writes blocks one by one into the program text and keeps the motion state
// they depend on.
class ProgramWriter {
 public:
  ProgramWriter(const TMachineSettings& settings, ProgramText& program);

  // Blocks 1 and 2; BlockNo becomes 2, the mode mmNone.
  void WriteHeader();
  // The jet-off sequence when the jet is on, then the feed word rule.
  void PrepareIdleMove();
  // The jet-on sequence unless the jet is already on, then the feed word
  // rule.
  void PrepareWorkMove();
  // Idle move to (x, y): PrepareIdleMove and a straight motion block.
  void IdleMove(double x, double y);
  // Idle move unless (x, y) is at the current position.
  void IdleMoveUnlessThere(double x, double y);
  // Working move with a straight motion block.
  void WorkLine(double x, double y);
  // Working move with an arc block; I and J are the centre's absolute
  // coordinates; clockwise writes G2, otherwise G3.
  void WorkArc(double x, double y, double i, double j, bool clockwise);
  // Back to the origin when not there, the jet put out if still on, then
  // M30.
  void WriteTrailer();

  // While a recorder is set, the moves go to it and no block is written;
  // the current position follows them as it would.
  void RecordMovesTo(MoveRecorder* recorder) { recorder_ = recorder; }

  bool AtCurrentPosition(double x, double y) const {
    return SamePoint(CurX, CurY, x, y);
  }

  std::int32_t BlockNo = 0;
  TMoveMode Mode = TMoveMode::mmNone;
  double CurX = 0;
  double CurY = 0;
  std::string FeedText;
  std::string DwellOnText;
  std::string DwellOffText;
  // What the working moves have cut so far: lines from end to end, arcs
  // with the points where they cross the axes through their centres.
  TCutExtents CutExtents;

 private:
  // A straight motion block to (x, y), which becomes the current position.
  void StraightBlock(double x, double y);
  void BeginBlock();
  void AppendXY(double x, double y);
  void EndBlock();
  void WriteWordBlock(std::string_view word);

  const TMachineSettings& settings_;
  ProgramText& program_;
  std::string idle_feed_;
  std::string work_feed_;
  bool dwell_on_;   // JetOnDelay > 0.005
  bool dwell_off_;  // JetOffDelay > 0.005
  std::string block_;
  MoveRecorder* recorder_ = nullptr;
};

}  // namespace kerflow
