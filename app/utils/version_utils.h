#pragma once

#include <QString>

/// Compares "major.minor.patch" versions numerically; a build suffix after "+" is ignored.
class VersionUtils final
{
public:
    VersionUtils() = delete;

    /// True when `a` is older than `b`. Missing or non-numeric parts count as 0, parts after
    /// the third are ignored.
    [[nodiscard]] static bool isLessThan(const QString &a, const QString &b);
};
