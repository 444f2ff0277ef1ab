#include "trace/read_ahead.h"

namespace kerflow {
namespace {

constexpr std::size_t kLinesPerBlock = 1024;

}  // namespace

TReadAhead::TReadAhead(const TInterpreter& interpreter,
                       const ProgramText& program, std::size_t lines)
    : interpreter_(interpreter),
      program_(program),
      lines_(lines),
      // The reading runs ahead: once the ring is full it sleeps until half
      // of it is free.
      ring_(TBlockRing<TLineBlock>::kBlocks / 2, 1) {
  for (TLineBlock& block : ring_) block.Lines.resize(kLinesPerBlock);
  thread_ = std::thread([this] { Run(); });
}

TReadAhead::~TReadAhead() {
  ring_.Stop();
  thread_.join();
}

const TParsedLine& TReadAhead::Next() {
  if (current_ == nullptr || next_ == current_->Size) {
    if (current_ != nullptr) ring_.ReleaseEmpty();
    current_ = ring_.WaitFull();
    next_ = 0;
    if (current_ == nullptr) {  // asked beyond the last line
      static const TParsedLine kNothing;
      return kNothing;
    }
  }
  return current_->Lines[next_++];
}

void TReadAhead::Run() {
  for (std::size_t first = 0; first < lines_; first += kLinesPerBlock) {
    TLineBlock* block = ring_.WaitEmpty();
    if (block == nullptr) return;  // stopped
    const std::size_t count =
        lines_ - first < kLinesPerBlock ? lines_ - first : kLinesPerBlock;
    for (std::size_t i = 0; i < count; ++i) {
      block->Lines[i] = interpreter_.Read(program_.Line(first + i));
    }
    block->Size = count;
    ring_.PublishFull();
  }
  // Every line is read: a call of Next beyond them finds the end rather
  // than waiting for ever.
  ring_.Stop();
}

}  // namespace kerflow
