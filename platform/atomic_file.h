// Replacing a file the operator cares about without ever losing it: the new
// contents go to a temporary file in the same folder, are flushed, and then
// renamed over the target. A failure leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>

namespace kerflow {

// Returns false on failure and, when `error` is given, says why (UTF-8).
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace kerflow
