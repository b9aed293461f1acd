#pragma once

// What a fuzz target holds its parser to beside not crashing. A broken rule
// aborts with its text, which the fuzzer reports as a crash with the input
// that broke it, and which fails the corpus replay in the ordinary builds.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
