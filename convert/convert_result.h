// How a conversion ended, as a value: the caller decides from the status,
// never from the messages shown.
#pragma once

#include <cstdint>
#include <string>

namespace kerflow {

enum class TConvertStatus {
  kDone,          // the program is complete; an operator's abort included
  kBusy,          // another conversion is running on this thread
  kCannotOpen,    // the drawing cannot be opened or counted through
  kDelayTooLong,  // a dwell whose milliseconds no number holds
  kBrokenFormat,  // a code line that is no group code
  kReadError,     // the drawing could not be read on
  kBadNumber,     // a value that is no number
  kTooLarge,      // a coordinate too large to write or to join
  kTruncated,     // the drawing ends inside ENTITIES or BLOCKS
  kCannotCut,     // full geometry: blocks or curves that cannot be cut
  kOutOfMemory,
};

// The caption of the conversion's messages.
inline constexpr const char* kConvertCaption = "Внимание";

struct TConvertResult {
  TConvertStatus Status = TConvertStatus::kDone;
  // A failure's message as the operator is shown it (kConvertCaption, flags
  // 48); empty when the program is complete.
  std::string Message;
  // The drawing's line the message names; 0 when it names none.
  std::int64_t LineNo = 0;

  bool Done() const { return Status == TConvertStatus::kDone; }
};

// The failure exit inside a conversion: unwinds to the converter with the
// result the conversion ends in, its message not shown yet.
struct TConvertFailure {
  TConvertResult Result;
};

}  // namespace kerflow
