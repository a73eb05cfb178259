// Where the hot path needs a call taken away or kept: a call saves and
// restores the registers around it, and a rare branch inlined into a hot
// function makes the hot function save more of them.
#ifndef ARBOLITH_NUMERIC_INLINING_H
#define ARBOLITH_NUMERIC_INLINING_H

#if defined(__GNUC__) || defined(__clang__)
#define ARBOLITH_ALWAYS_INLINE inline __attribute__((always_inline))
#define ARBOLITH_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define ARBOLITH_ALWAYS_INLINE __forceinline
#define ARBOLITH_NOINLINE __declspec(noinline)
#else
#define ARBOLITH_ALWAYS_INLINE inline
#define ARBOLITH_NOINLINE
#endif

#endif
