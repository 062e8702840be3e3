/*
 * Shows the executable's version as a small child window that acts as a link. addVersionLabel
 * measures the text and creates the window; labelProcedure then paints it and handles the click.
 * Both get the text from labelText, so the window stores no data of its own.
 */
#include "shell/VersionLabel.h"

#include <shellapi.h>

#include <cstdint>
#include <string>

#include "core/CommandLine.h"
#include "platform/VersionInfo.h"
#include "shell/ShellState.h"

namespace {

const char* const labelClass = "VerZolk";
// The pointing hand of the resources.
constexpr int handCursor = 32649;

// On failure `text` is left untouched and the callers draw or create nothing.
bool labelText(std::string& text) {
    std::uint16_t parts[4];
    if (!platform::readProductVersionParts(moduleFileName, parts)) return false;
    text = "Zolk  " + std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." +
           std::to_string(parts[2]) + "." + std::to_string(parts[3]);
    return true;
}

LRESULT CALLBACK labelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Called even when there is no text to draw: it validates the window, which would
        // otherwise keep receiving WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        std::string text;
        if (labelText(text)) {
            HFONT font =
                CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "MS Sans Serif");
            HGDIOBJ previous = SelectObject(dc, font);
            // The text is drawn twice for an engraved look, white one pixel right and down, then
            // grey on top. An opaque background of the second would cover the first.
            SetBkMode(dc, TRANSPARENT);
            int length = static_cast<int>(text.size());
            SetTextColor(dc, RGB(255, 255, 255));
            TextOutA(dc, 1, 1, text.c_str(), length);
            SetTextColor(dc, RGB(96, 96, 96));
            TextOutA(dc, 0, 0, text.c_str(), length);
            // The font must leave the device context before it is deleted.
            SelectObject(dc, previous);
            DeleteObject(font);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONUP:
        // Opens a browser as this process's account: never as a service's.
        if (!runningAsService())
            ShellExecuteA(nullptr, nullptr, homePageAddress, nullptr, nullptr, SW_SHOWNORMAL);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool registerLabelClass() {
    // The class is registered once, on the first call; later calls return that first result, a
    // failure included, because registering the same name again would fail.
    static const bool registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = labelProcedure;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hCursor = LoadCursorA(c.hInstance, MAKEINTRESOURCEA(handCursor));
        c.lpszClassName = labelClass;
        return RegisterClassA(&c) != 0;
    }();
    return registered;
}

} // namespace

void addVersionLabel(HWND window) {
    std::string text;
    if (!labelText(text) || !registerLabelClass()) return;
    HDC dc = GetDC(window);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ReleaseDC(window, dc);
    RECT client;
    GetClientRect(window, &client);
    // Placed 6 pixels from the left and 4 above the bottom: a client height of 200 and a text
    // height of 16 give a top of 180. As a child it is destroyed with its parent, so the handle is
    // not kept.
    CreateWindowExA(WS_EX_TRANSPARENT, labelClass, "", WS_CHILD | WS_VISIBLE, 6,
                    client.bottom - size.cy - 4, size.cx, size.cy, window, nullptr,
                    GetModuleHandleA(nullptr), nullptr);
}
