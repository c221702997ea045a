#pragma once

// Standard C++ only: the Win32 layer uses it, and tests on every platform can check it.

namespace win32 {

inline constexpr unsigned kDefaultDpi = 96;

struct WindowRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend constexpr bool operator==(const WindowRect &, const WindowRect &) = default;
};

/// `logical` * dpi / 96, truncated toward zero. Integer arithmetic keeps products that are
/// whole numbers exact for every DPI, where a floating-point factor such as 110 / 96 would
/// land a hair below and truncate one pixel short.
[[nodiscard]] constexpr int ScaleToPhysical(int logical, unsigned dpi)
{
    return static_cast<int>(static_cast<long long>(logical) * dpi / kDefaultDpi);
}

[[nodiscard]] constexpr WindowRect ScaleToPhysical(const WindowRect &logical, unsigned dpi)
{
    return {ScaleToPhysical(logical.x, dpi), ScaleToPhysical(logical.y, dpi),
            ScaleToPhysical(logical.width, dpi), ScaleToPhysical(logical.height, dpi)};
}

} // namespace win32
