/*
 * Packs a window corner into one 32-bit setting, unpacks it, and pulls a corner back towards the
 * screen.
 */
#include "settings/SplashPosition.h"

// Example: left 100, top 50 gives 50 * 65536 + 100 + 1 = 3276901.
std::int32_t encodeSplashPosition(int left, int top) {
    std::uint32_t packed = (static_cast<std::uint32_t>(static_cast<std::uint16_t>(top)) << 16) |
                           static_cast<std::uint16_t>(left);
    return static_cast<std::int32_t>(packed + 1u);
}

bool decodeSplashPosition(std::int32_t value, int& left, int& top) {
    if (value == 0 || value == 1) return false;
    std::uint32_t packed = static_cast<std::uint32_t>(value) - 1u;
    // The signed 16-bit cast restores negative coordinates: 0xFFF6 becomes -10.
    left = static_cast<std::int16_t>(packed & 0xFFFFu);
    top = static_cast<std::int16_t>(packed >> 16);
    return true;
}

void keepNearScreen(int& left, int& top, int width, int height, int screenWidth, int screenHeight) {
    if (left + width > screenWidth + screenMargin) left = screenWidth + screenMargin - width;
    if (top + height > screenHeight + screenMargin) top = screenHeight + screenMargin - height;
    // Tested last, so a window too large for both limits keeps its left and top edges in reach.
    if (left < -screenMargin) left = -screenMargin;
    if (top < -screenMargin) top = -screenMargin;
}
