#pragma once

#include <cstddef>

namespace soak {

// Bytes the process holds from malloc, counted by the soak program's own
// malloc, free and the rest (heap_counter.cpp), which hand on to glibc's: the
// usable size of each live block, whoever asked for it (Qt, fontconfig, us).
// Exact and the same from run to run, unlike mallinfo2(), whose "in use"
// takes in the blocks glibc keeps back for reuse (its tcache). 0 where the
// address sanitizer owns malloc.
std::size_t HeapInUse();

}  // namespace soak
