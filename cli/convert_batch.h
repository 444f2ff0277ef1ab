// kerflow-cli convert -d: many drawings, converted in parallel.
#pragma once

#include <string>
#include <vector>

#include "convert/convert_dxf.h"

namespace kerflow {

// The program file of `drawing` in `out_folder`: the drawing's name with
// the extension ".iso" in place of its own.
std::string BatchProgramName(const std::string& out_folder,
                             const std::string& drawing);

// Converts every drawing with the same parameters (`params.DxfPath` is
// ignored) into `out_folder`, `jobs` at a time. Each program is written as
// ConvertToProgramFile writes it. Standard error gets one line per drawing,
// in the order given, as soon as it and those before it are done:
//   DRAWING <tab> BLOCKS <tab> RESULT
// Returns 0 when every drawing converted and was written, 1 otherwise.
int ConvertBatch(const TConvertParams& params,
                 const std::vector<std::string>& drawings,
                 const std::string& out_folder, unsigned jobs);

}  // namespace kerflow
