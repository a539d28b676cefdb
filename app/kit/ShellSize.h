#pragma once

// The size class of the space a screen gets, and the width behind it. The
// shell hands both to every screen that implements ShellSized (see
// ShellSized.h); a screen shown outside the shell (the capture) keeps the
// defaults regular and 620 unless told otherwise.

#include <array>
#include <optional>

#include "core/base/EnumCases.h"

namespace lumetry {

enum class ShellSize : int { compact = 0, regular = 1, wide = 2 };

template <>
inline constexpr std::array<ShellSize, 3> allCases<ShellSize>{ShellSize::compact, ShellSize::regular, ShellSize::wide};

constexpr int rawValue(ShellSize s) { return static_cast<int>(s); }

constexpr std::optional<ShellSize> shellSizeFromRaw(int raw)
{
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<ShellSize>(raw);
}

struct ShellContext {
    ShellSize size = ShellSize::regular;
    double width = 620;

    bool operator==(const ShellContext&) const = default;
};

}  // namespace lumetry
