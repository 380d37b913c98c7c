// The loops that take most of a job are built also for newer x86 instruction sets, and the
// loader picks the one the processor has when the program starts: the base x86-64 set lacks the
// wide multiplies and the minimum and maximum across lanes those loops live on.
// Not under ThreadSanitizer: the loader picks a clone before the sanitizer's runtime has started,
// and the sanitizer's hook in the picking function then crashes the program.
//
//     #define MY_HOT_LOOP GXV_CLONED_FOR("avx2", "sse4.1", "default")
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define GXV_CLONED_FOR(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define GXV_CLONED_FOR(...)
#endif
