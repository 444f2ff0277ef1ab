// Asks the system to give memory its pages before they are first written,
// without changing a byte of it: on a thread of its own, this takes the
// page faults of a large fresh table off the thread that fills it.
#pragma once

#include <cstddef>

namespace kerflow {

// Makes the pages of [begin, begin + bytes) present and writable. Does
// nothing where the system cannot (the memory is then faulted in when
// written, as always). Never modifies the memory's content.
void PrefaultForWriting(void* begin, std::size_t bytes);

}  // namespace kerflow
