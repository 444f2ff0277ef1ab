// The layer names of a drawing, for the operator to pick the layers that
// are not cut: those of the LAYER table and those the entities name.
#pragma once

#include <string>
#include <vector>

namespace kerflow {

// The names in the order they first appear, each layer once (names that
// differ only in case are one layer). Windows-1251 bytes, as in the file.
// A file that cannot be read, or ends early, gives the names read so far;
// nothing is shown to the operator.
std::vector<std::string> DrawingLayerNames(const std::string& dxf_path);

}  // namespace kerflow
