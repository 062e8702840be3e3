/*
 * Reads the feature flags of CPUID leaf 1 and wants both present; the last branch, for other
 * processors, answers false.
 */
#include "platform/Cpu.h"

#if defined(_MSC_VER)
#include <intrin.h>
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

bool cpuHasCarrylessMultiply() {
#if defined(_MSC_VER)
    int regs[4] = {};
    __cpuid(regs, 1);
    // regs[2] is ECX: bit 1 stands for PCLMULQDQ, bit 19 for SSE4.1.
    return (regs[2] & (1 << 1)) && (regs[2] & (1 << 19));
#elif defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (c & bit_PCLMUL) && (c & bit_SSE4_1);
#else
    return false;
#endif
}

} // namespace platform
