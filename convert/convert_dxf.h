// Turns a DXF drawing into the program text for the cutting machine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop.h"

namespace kerflow {

// What the conversion reads from the main window.
struct TConvertParams {
  std::string DxfPath;            // the drawing's file name, as shown in Label1
  std::int32_t IdleSpeed = 6000;  // mm/min, from SpinEdit4
  std::int32_t WorkSpeed = 600;   // mm/min, from SpinEdit3
  double JetOnDelay = 4.32;       // seconds
  double JetOffDelay = 1.23;      // seconds
  std::string JetOnWord = " M3";
  std::string JetOffWord = " M5";
};

// Appends the program's blocks to `program` (which the caller has emptied).
// Returns true when the conversion failed: its message has been shown and
// the text is incomplete and must not be traced. An abort by the operator
// is not a failure: the program ends with its trailer. Sets `TraceDrawn`
// to 0 while it runs and counts the drawing's lines consumed in
// `DxfLineNo`.
bool ConvertDxf(const TConvertParams& params, Desktop& desktop,
                ProgramText& program, std::int32_t& TraceDrawn,
                std::int32_t& DxfLineNo);

}  // namespace kerflow
