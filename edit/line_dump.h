// The diagnostic dump of the line table to "_Lines.txt" beside the program:
// one text line per row, six right-aligned fields of ten characters, CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "preview/preview_fields.h"

namespace kerflow {

inline constexpr char kLineDumpName[] = "_Lines.txt";

// Writes the filled rows to `program_folder` + "_Lines.txt", replacing any
// file there. `program_folder` ends with its separator. Says nothing when it
// succeeds; reports a failure with its own message. Returns true on success.
bool DumpLineTable(std::string_view program_folder, Desktop& desktop,
                   const TPreviewFields& fields);

// The same dump into the file at `path` (kerflow-cli's "--lines PATH").
// A failure's message ends with the system's reason on a line of its own.
bool DumpLineTableTo(const std::string& path, Desktop& desktop,
                     const TPreviewFields& fields);

}  // namespace kerflow
