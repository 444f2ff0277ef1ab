// Memory let go between the steps of cut-ready order on a large drawing.
#pragma once

#include <cstddef>  // tells which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kerflow {

// Hands the memory freed so far back to the system. The C library keeps
// what a step let go for later use, where it lies between blocks still in
// use; the next step, which needs other sizes, would add to it, and a
// large drawing's run would hold the sum of its steps. Elsewhere than the
// GNU C library it does nothing.
inline void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace kerflow
