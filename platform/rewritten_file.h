// A scratch file written anew on every run: the earlier run's bytes are
// written over rather than thrown away first. Cutting a large file to
// nothing frees every page of it, and the file system may then push the
// whole new file to the disk when it is closed, as it does for a file that
// replaces its content; writing over the old pages costs neither.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kerflow {

// Opens `path` for reading and writing, created if it does not exist, and
// positioned at its start. An existing regular file keeps its bytes, and
// `stale_bytes` tells how many: the caller cuts away what it does not write
// over (CutFileTo). Anything else (a device, a pipe) is opened as by
// fopen's "w+b", with `stale_bytes` 0. nullptr with errno set on failure.
std::FILE* OpenForRewrite(const std::string& path, std::int64_t& stale_bytes);

// Cuts the file to `size` bytes. False with errno set on failure.
bool CutFileTo(std::FILE* file, std::int64_t size);

}  // namespace kerflow
