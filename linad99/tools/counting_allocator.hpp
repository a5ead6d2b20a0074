// A counting wrapper around the system allocator. It keeps the number of live
// blocks so that leaks can be reported at the end of a run, and applies one
// configurable policy when memory runs out. The string type takes every buffer
// from it. Process-wide state without locks: for one thread.
#pragma once

// Out-of-memory policies: 0 report and exit(1), 1 exit(1) silently, 2 return
// null, 3 ask the handler for the policy to apply, 4 retry the allocation.
// The handler is kept only together with policy 3.
void mem_setexception(int behavior, int (*handler)());
// Starts the count at 0 the first time; returns the previous initialised flag.
int mem_init();
// Reports unfreed blocks and stops on an assertion if any remain; otherwise
// marks the allocator uninitialised. Does nothing when not initialised.
void mem_term();

// A size of 0 gives null without allocating; a block obtained is counted.
void* mem_malloc(unsigned n);
// As mem_malloc, the block zeroed.
void* mem_calloc(unsigned n);
// Null p allocates, size 0 frees; resizing leaves the count unchanged.
void* mem_realloc(void* p, unsigned n);
// A counted copy of s; null gives null.
char* mem_strdup(const char* s);
// Releases a counted block; null does nothing.
void mem_free(void* p);

// The number of live blocks (allocations minus frees), for leak checks.
int mem_live_count();
