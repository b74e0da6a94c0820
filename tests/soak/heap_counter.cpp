/*
 * Replaces the C allocation functions with wrappers that forward to glibc and keep one running
 * total of usable bytes. Allocating calls add their block through Counted, free takes it off
 * through Uncount, and HeapInUse reads the total. Under the address sanitizer no wrapper is
 * compiled and HeapInUse returns 0.
 */
#include "heap_counter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DENTAKU_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DENTAKU_SOAK_ASAN 1
#endif

#ifdef DENTAKU_SOAK_ASAN

std::size_t soak::HeapInUse() { return 0; }

#else

// glibc's own allocator under the names it exports for such wrappers; every
// call into the heap, glibc's internal ones included, comes here first.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

// Constant-initialised, so it is ready for allocations made while other globals are still being
// constructed. Relaxed order is enough: only the sum matters.
std::atomic<std::size_t> in_use{0};

void* Counted(void* block) {
  if (block != nullptr) in_use.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
  return block;
}

void Uncount(void* block) {
  if (block != nullptr) in_use.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

std::size_t soak::HeapInUse() { return in_use.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }

void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }

void* realloc(void* block, std::size_t size) {
  // Read before the call, since a successful realloc may free the old block.
  const std::size_t before = block != nullptr ? malloc_usable_size(block) : 0;
  void* moved = __libc_realloc(block, size);
  // A failed realloc keeps the old block; realloc(p, 0) frees it.
  if (moved == nullptr && (size != 0 || block == nullptr)) return nullptr;
  // Growing 24 usable bytes to 40 subtracts 24, then adds 40; after realloc(p, 0) Counted gets
  // null and adds nothing.
  in_use.fetch_sub(before, std::memory_order_relaxed);
  return Counted(moved);
}

void free(void* block) {
  // Must come first: the usable size cannot be read once the block is freed.
  Uncount(block);
  __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = Counted(__libc_memalign(alignment, size));
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

void* valloc(std::size_t size) {
  return Counted(__libc_memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size));
}

void* pvalloc(std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192.
  return Counted(__libc_memalign(page, (size + page - 1) / page * page));
}

}  // extern "C"

#endif
