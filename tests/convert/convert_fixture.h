// Small drawings written to temporary files and converted with a recording
// desktop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_dxf.h"
#include "platform/program_lines.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/temp_folder.h"

namespace kerflow::testing {

// The machine of the worked examples: 6000 and 600 mm/min, 4.32 s and
// 1.23 s, the jet words as they come back from the settings file.
TConvertParams MachineParams();

// Pairs written compactly: "0 LINE|10 10|20 10"; each piece is a code, one
// blank, and the value. Gives the DXF text with LF line ends.
std::string PairsText(std::string_view pairs);

// An ENTITIES section holding `entities` (compact pairs), closed by ENDSEC
// and EOF.
std::string EntitiesDxf(std::string_view entities);

// A file in a temporary folder of its own, removed with it.
class TempFile {
 public:
  explicit TempFile(std::string_view content, std::string_view name = "d.dxf");
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_;
  std::string path_;
};

struct Conversion {
  TConvertResult result;
  bool failed = false;             // the result is not kDone
  std::vector<std::string> lines;  // the whole program text
  std::vector<std::string> body;   // the lines after the two header blocks
  RecordingDesktop desktop;
  std::int32_t dxf_line_no = -1;
  std::int32_t trace_drawn = -1;
  TConvertReport report;
};

// Converts the DXF text with the given parameters.
void Convert(std::string_view dxf_text, Conversion& out,
             TConvertParams params = MachineParams());

std::vector<std::string> SplitBlocks(std::string_view joined);  // by '|'

std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace kerflow::testing
