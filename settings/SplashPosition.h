#pragma once
#include <cstdint>

// Where the progress window stands, as the setting "SplashPosition" keeps it:
// 0 the position is not remembered; 1 it is, but none is stored yet; any
// other value is (top << 16 | left) + 1, each coordinate as 16 bits.
std::int32_t encodeSplashPosition(int left, int top);
// The stored position; false for 0 and 1, which hold none.
bool decodeSplashPosition(std::int32_t value, int& left, int& top);

// The window may leave the screen by this many pixels on each side.
constexpr int screenMargin = 50;
// Moves a window of `width` x `height` at (`left`, `top`) so that it stays
// within `screenMargin` of a screen of `screenWidth` x `screenHeight`.
void keepNearScreen(int& left, int& top, int width, int height, int screenWidth, int screenHeight);
