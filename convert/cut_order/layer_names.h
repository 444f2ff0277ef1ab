// The layer names of a drawing, for the operator to pick the layers that
// are not cut: those of the LAYER table and those the entities name. Names
// are given as the operator sees them, in Windows-1251, whatever code page
// the drawing was written in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kerflow {

// How a drawing writes its text: in UTF-8 from version AC1021 ($ACADVER)
// on, in its single-byte code page before; "\U+XXXX" stands for any
// character in either.
struct TDrawingText {
  bool Utf8 = false;
};

// Read from the drawing's header; a file without one (or that cannot be
// read) gives the single-byte default.
TDrawingText DrawingTextOf(const std::string& dxf_path);

// A name of the drawing decoded and written in Windows-1251; a character
// the code page lacks is written "\U+XXXX" (upper-case hexadecimal), so
// that a name typed by the operator compares equal to the drawing's.
std::string LayerNameCp1251(std::string_view raw, const TDrawingText& text);

// The names in the order they first appear, each layer once (names that
// differ only in case are one layer), as LayerNameCp1251 gives them. A
// file that cannot be read, or ends early, gives the names read so far;
// nothing is shown to the operator.
std::vector<std::string> DrawingLayerNames(const std::string& dxf_path);

}  // namespace kerflow
