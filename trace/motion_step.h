// One record of the motion trace: a straight segment or a dwell, exactly as
// it lies in the trace file (69 bytes, packed, little-endian).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kerflow {

#pragma pack(push, 1)
struct TMotionStep {
  std::int32_t BlockNumber = 0;  // last "N" word read up to this line
  std::int32_t Contour = 0;      // jet-on words so far; 0 for an idle move
  std::int32_t LineNo = 0;       // 1-based program line
  std::int8_t Jet = 0;           // 1 = on, -1 = off
  double StartX = 0.0;           // mm
  double StartY = 0.0;
  double EndX = 0.0;
  double EndY = 0.0;
  double StartSpeed = 0.0;  // mm/s
  double Speed = 0.0;       // mm/s; a dwell holds its time in ms, negated
  double EndSpeed = 0.0;    // mm/s
};
#pragma pack(pop)

inline constexpr std::size_t kMotionStepSize = 69;

// The record is written as it lies in memory: this must be the file layout.
static_assert(std::endian::native == std::endian::little,
              "the trace file is little-endian");
static_assert(sizeof(double) == 8);
static_assert(sizeof(TMotionStep) == kMotionStepSize);
static_assert(offsetof(TMotionStep, BlockNumber) == 0);
static_assert(offsetof(TMotionStep, Contour) == 4);
static_assert(offsetof(TMotionStep, LineNo) == 8);
static_assert(offsetof(TMotionStep, Jet) == 12);
static_assert(offsetof(TMotionStep, StartX) == 13);
static_assert(offsetof(TMotionStep, StartY) == 21);
static_assert(offsetof(TMotionStep, EndX) == 29);
static_assert(offsetof(TMotionStep, EndY) == 37);
static_assert(offsetof(TMotionStep, StartSpeed) == 45);
static_assert(offsetof(TMotionStep, Speed) == 53);
static_assert(offsetof(TMotionStep, EndSpeed) == 61);

// The circle whose chords an arc's records are: told to a sink before the
// arc's first chord. Row k of the arc's `Chords` records runs from the
// angle StartAngle + k * Sweep / Chords to the next (its first starts at
// the arc's start point, its last ends at the arc's end point exactly).
struct TArcShape {
  double CentreX = 0.0;  // mm
  double CentreY = 0.0;
  double Radius = 0.0;      // measured at the end point
  double StartAngle = 0.0;  // radians, counter-clockwise from +X
  double Sweep = 0.0;       // radians, negative for a clockwise arc
  std::int64_t Chords = 1;
};

// Where the records go. The trace file is one; the tests use a vector.
class TRecordSink {
 public:
  virtual ~TRecordSink() = default;
  // The chords that follow are those of this arc. The trace file keeps
  // chords only; a sink that draws at another scale may keep the circle.
  virtual void BeginArc(const TArcShape&) {}
  // Writes the record as the next one. False when it cannot be written.
  virtual bool Append(const TMotionStep& step) = 0;
  // The same for a chord of an arc, so that a sink which finds out about a
  // failure late can still tell which kind of record was refused.
  virtual bool AppendChord(const TMotionStep& step) { return Append(step); }
};

}  // namespace kerflow
