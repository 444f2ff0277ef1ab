/*
 * Builds small DXF inputs from compact pair strings, writes them to a file in a temporary folder
 * of its own and runs ConvertDxf on that file. The results are gathered into a Conversion: the
 * result, the program lines, the recording desktop, the counters and the report. PairsText serves
 * EntitiesDxf. Convert keeps its TempFile only for the length of the call.
 */
#include "tests/convert/convert_fixture.h"

#include <fstream>
#include <sstream>

namespace kerflow::testing {

TConvertParams MachineParams() {
  TConvertParams p;
  p.IdleSpeed = 6000;
  p.WorkSpeed = 600;
  p.JetOnDelay = 4.32;
  p.JetOffDelay = 1.23;
  p.JetOnWord = "M3";
  p.JetOffWord = "M5";
  return p;
}

// Each '|'-separated piece splits at its first blank into a code line and a value line, so "10
// 10|20 5" gives "10\n10\n20\n5\n". A piece with no blank still gets an empty value line.
std::string PairsText(std::string_view pairs) {
  std::string out;
  while (!pairs.empty()) {
    const auto bar = pairs.find('|');
    std::string_view piece = pairs.substr(0, bar);
    pairs = bar == std::string_view::npos ? std::string_view()
                                          : pairs.substr(bar + 1);
    const auto blank = piece.find(' ');
    out += piece.substr(0, blank);
    out += '\n';
    if (blank != std::string_view::npos) out += piece.substr(blank + 1);
    out += '\n';
  }
  return out;
}

std::string EntitiesDxf(std::string_view entities) {
  return PairsText("0 SECTION|2 ENTITIES") + PairsText(entities) +
         PairsText("0 ENDSEC|0 EOF");
}

TempFile::TempFile(std::string_view content, std::string_view name)
    : path_(folder_.File(name)) {
  WriteBytes(path_, content);
}

void Convert(std::string_view dxf_text, Conversion& out,
             TConvertParams params) {
  TempFile file(dxf_text);
  params.DxfPath = file.path();
  ProgramLines program;
  out.result = ConvertDxf(params, out.desktop, program, out.trace_drawn,
                          out.dxf_line_no, &out.report);
  out.failed = !out.result.Done();
  out.lines = program.lines();
  // The first two lines are the header blocks, so body starts at the third line. When the program
  // has two lines or fewer, body stays empty instead of starting past the end.
  out.body.assign(
      out.lines.size() > 2 ? out.lines.begin() + 2 : out.lines.end(),
      out.lines.end());
}

// An empty input gives no pieces. A trailing '|' adds no empty last piece, but "a||b" keeps the
// empty middle piece.
std::vector<std::string> SplitBlocks(std::string_view joined) {
  std::vector<std::string> out;
  while (!joined.empty()) {
    const auto bar = joined.find('|');
    out.emplace_back(joined.substr(0, bar));
    if (bar == std::string_view::npos) break;
    joined = joined.substr(bar + 1);
  }
  return out;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  return ReadBytes(path);
}

}  // namespace kerflow::testing
