#pragma once

namespace platform {

// True when the processor has carry-less multiplication (PCLMULQDQ) and SSE4.1.
bool cpuHasCarrylessMultiply();

} // namespace platform
