/*
 * Counts allocations while armed and makes one chosen allocation fail. The linker-wrapped C
 * functions and a replacement SQLite allocator both ask the same gate first, so they share one
 * sequence of numbers held in atomics. SQLite's allocator is installed during static
 * initialization, and arming aborts if that did not succeed. A test arms, makes its call, disarms,
 * then asks whether the failure was reached.
 */
#include "alloc_inject.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_seen{0};
std::atomic<long> g_nth{0};
std::atomic<bool> g_fired{false};

// Numbers start at 1, so an nth of 0 matches nothing and only counts. With nth 3, calls 1 and 2
// pass, call 3 fails, and call 4 onwards passes again.
bool fail_now() {
  if (!g_armed.load(std::memory_order_relaxed)) return false;
  long n = g_seen.fetch_add(1) + 1;
  if (n != g_nth.load()) return false;
  g_fired.store(true);
  return true;
}

}  // namespace

// The library's calls, redirected by -Wl,--wrap=<name>; __real_<name> is the allocator itself.
extern "C" {
void *__real_malloc(std::size_t n);
void *__real_calloc(std::size_t n, std::size_t size);
void *__real_realloc(void *p, std::size_t n);
char *__real_strdup(const char *s);
char *__real_strndup(const char *s, std::size_t n);

void *__wrap_malloc(std::size_t n) {
  if (fail_now()) return errno = ENOMEM, nullptr;
  return __real_malloc(n);
}
void *__wrap_calloc(std::size_t n, std::size_t size) {
  if (fail_now()) return errno = ENOMEM, nullptr;
  return __real_calloc(n, size);
}
void *__wrap_realloc(void *p, std::size_t n) {
  if (fail_now()) return errno = ENOMEM, nullptr;
  return __real_realloc(p, n);
}
char *__wrap_strdup(const char *s) {
  if (fail_now()) return errno = ENOMEM, nullptr;
  return __real_strdup(s);
}
char *__wrap_strndup(const char *s, std::size_t n) {
  if (fail_now()) return errno = ENOMEM, nullptr;
  return __real_strndup(s, n);
}
}  // extern "C"

namespace {

// SQLite's allocator: malloc with the block's size in front, as SQLite's xSize needs.
constexpr std::size_t kHeader = 16;

void *sq_malloc(int n) {
  if (fail_now()) return nullptr;
  // Calls the real allocator directly: going through the wrapper would count one SQLite allocation
  // twice. A request for 100 bytes takes 116, and SQLite gets the address 16 bytes in.
  auto *p = static_cast<unsigned char *>(__real_malloc(static_cast<std::size_t>(n) + kHeader));
  if (p == nullptr) return nullptr;
  *reinterpret_cast<int64_t *>(p) = n;
  return p + kHeader;
}
void sq_free(void *p) {
  if (p != nullptr) std::free(static_cast<unsigned char *>(p) - kHeader);
}
void *sq_realloc(void *p, int n) {
  if (fail_now()) return nullptr;
  auto *q = static_cast<unsigned char *>(
      __real_realloc(static_cast<unsigned char *>(p) - kHeader, static_cast<std::size_t>(n) + kHeader));
  // On failure the old block is untouched and still belongs to SQLite.
  if (q == nullptr) return nullptr;
  *reinterpret_cast<int64_t *>(q) = n;
  return q + kHeader;
}
int sq_size(void *p) {
  return p == nullptr
             ? 0
             : static_cast<int>(*reinterpret_cast<int64_t *>(static_cast<unsigned char *>(p) - kHeader));
}
// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
int sq_roundup(int n) { return (n + 7) & ~7; }
int sq_init(void *) { return 0; }
void sq_shutdown(void *) {}

// Installed before main, before anything in this process starts SQLite.
const bool g_installed = [] {
  static const sqlite3_mem_methods methods = {sq_malloc,  sq_free, sq_realloc,  sq_size,
                                              sq_roundup, sq_init, sq_shutdown, nullptr};
  // The order matters: SQLite refuses a new allocator once it is initialized.
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK && sqlite3_initialize() == SQLITE_OK;
}();

}  // namespace

namespace alloc_inject {

void arm(long nth) {
  if (!g_installed) std::abort();  // the counts would leave SQLite out
  g_seen.store(0);
  g_fired.store(false);
  g_nth.store(nth);
  // Set last, so that counting starts only with the counter, flag and target in place.
  g_armed.store(true);
}

long disarm() {
  g_armed.store(false);
  return g_seen.load();
}

// Stays readable after disarming, until the next arming clears it.
bool fired() { return g_fired.load(); }

}  // namespace alloc_inject
