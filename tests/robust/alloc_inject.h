// Allocation-failure injection for one test process: the Nth allocation made while armed fails.
//
// Counted are the allocations that the library's own code makes (malloc, calloc, realloc, strdup
// and strndup, reached through the linker's --wrap of the test executable, so the simulated
// platform, the group service and libc keep allocating normally) and every allocation SQLite
// makes (its allocator is replaced in this process only, before SQLite starts).  The library
// calls no operator new at all (no_throwing_calls.sh checks that).
#ifndef RBAC_TESTS_ROBUST_ALLOC_INJECT_H
#define RBAC_TESTS_ROBUST_ALLOC_INJECT_H

namespace alloc_inject {

// Starts counting from zero; the `nth` allocation (1-based) fails, once.  0 only counts.
void arm(long nth);
// Stops counting; the number of allocations seen while armed.
long disarm();
// Whether the armed failure happened.
bool fired();

}  // namespace alloc_inject

#endif  // RBAC_TESTS_ROBUST_ALLOC_INJECT_H
