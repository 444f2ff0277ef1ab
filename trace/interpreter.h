// The program interpreter: reads the program text line by line and speaks
// its moves to a motion sink. It knows the words; the sink knows what a
// move becomes (trace records, extents, run time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kerflow {

// The modal state a move is made in.
struct TMoveInfo {
  std::int32_t BlockNumber = 0;
  std::int32_t Jet = -1;     // 1 = on, -1 = off
  std::int32_t Contour = 0;  // the contour counter, whatever the jet
  std::int32_t LineNo = 0;   // 1-based program line
  double Feed = 0.0;         // mm/min
  // A jet word (on or off, the configured ones included) has been read on
  // this line or before it.
  bool JetWordSeen = false;
};

class TMotionSink {
 public:
  virtual ~TMotionSink() = default;
  // A straight move, also one of zero length. False: a record failed.
  virtual bool StraightMove(const TMoveInfo& info, double x0, double y0,
                            double x1, double y1) = 0;
  // A dwell line ("G4" with "P"); `p` in ms, any value. False: a record
  // failed.
  virtual bool Dwell(const TMoveInfo& info, std::int32_t p) = 0;
  // A circular move (motion 2 clockwise, 3 counter-clockwise) with the
  // absolute centre and the radius measured at the end point. Returns the
  // chord count, 0 when a record failed.
  virtual int ArcMove(const TMoveInfo& info, int motion, double radius,
                      double x0, double y0, double x1, double y1, double cx,
                      double cy) = 0;
};

enum class TLineResult {
  kNext,            // go on with the next line
  kEnd,             // the line ends the program
  kWriteFailed,     // a straight-move or dwell record failed
  kArcWriteFailed,  // an arc chord failed
};

// A program line read into what the interpreter acts on: the words found
// and the numbers of the letters present. Reading a line depends on nothing
// but its text and the configured jet words, so lines may be read ahead.
struct TParsedLine {
  std::uint32_t Words = 0;    // the words found, as bits
  std::uint32_t Letters = 0;  // the letters whose number was read, as bits
  double Feed = 0.0;          // F
  double X = 0.0;
  double Y = 0.0;
  double I = 0.0;
  double J = 0.0;
  std::int32_t Block = 0;  // N
  std::int32_t Dwell = 0;  // P
};

class TInterpreter {
 public:
  // The feed starts at the working speed. The jet words of the machine
  // settings are recognised besides M3/M03 and M5/M05, so that a machine
  // lit by another word ("M7", say) is traced with its cuts.
  explicit TInterpreter(double initial_feed, std::string_view jet_on_word = {},
                        std::string_view jet_off_word = {});

  TLineResult InterpretLine(std::string_view line, std::size_t line_index,
                            TMotionSink& sink) {
    return Act(Read(line), line_index, sink);
  }
  // The two halves of InterpretLine. Read changes nothing and may run on
  // another thread, ahead of Act, which moves the machine line by line.
  TParsedLine Read(std::string_view line) const;
  TLineResult Act(const TParsedLine& line, std::size_t line_index,
                  TMotionSink& sink);

  bool Absolute() const { return absolute_; }
  std::int32_t Jet() const { return jet_; }
  std::int32_t ContourCounter() const { return contour_; }
  bool JetWordSeen() const { return jet_word_seen_; }
  std::int32_t BlockNumber() const { return block_; }
  double Feed() const { return feed_; }
  int Motion() const { return motion_; }
  double CurrentX() const { return cur_x_; }
  double CurrentY() const { return cur_y_; }
  double CentreX() const { return centre_x_; }
  double CentreY() const { return centre_y_; }

 private:
  bool absolute_ = true;
  std::int32_t jet_ = -1;
  std::int32_t contour_ = 0;
  bool jet_word_seen_ = false;
  std::int32_t block_ = 0;
  double feed_;
  int motion_ = 1;
  double cur_x_ = 0.0;
  double cur_y_ = 0.0;
  double centre_x_ = 0.0;
  double centre_y_ = 0.0;
  // The configured jet words, trimmed; empty when they are the standard
  // words or none.
  std::string jet_on_word_;
  std::string jet_off_word_;
};

}  // namespace kerflow
