// Program lines read into words and numbers (TInterpreter::Read) on a
// thread of their own, a few blocks ahead of the interpreter acting on
// them: one core reads the text while the other moves the machine and
// computes the chords. Only for a text that nothing changes meanwhile.
#pragma once

#include <cstddef>
#include <thread>
#include <vector>

#include "platform/block_ring.h"
#include "platform/desktop.h"
#include "trace/interpreter.h"

namespace kerflow {

class TReadAhead {
 public:
  // Reads lines 0..lines-1 of `program` with `interpreter`'s words; both
  // must outlive this object and stay unchanged. Throws std::system_error
  // when no thread can be started.
  TReadAhead(const TInterpreter& interpreter, const ProgramText& program,
             std::size_t lines);
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;
  ~TReadAhead();  // stops the thread, wherever it is

  // The next line, in order; at most `lines` calls.
  const TParsedLine& Next();

 private:
  struct TLineBlock {
    std::vector<TParsedLine> Lines;
    std::size_t Size = 0;
  };

  void Run();

  const TInterpreter& interpreter_;
  const ProgramText& program_;
  const std::size_t lines_;
  TBlockRing<TLineBlock> ring_;
  TLineBlock* current_ = nullptr;
  std::size_t next_ = 0;  // in current_
  std::thread thread_;
};

}  // namespace kerflow
