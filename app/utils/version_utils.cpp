#include "utils/version_utils.h"

#include <QStringList>

#include <array>

namespace {

std::array<qint64, 3> parse(const QString &version)
{
    const QStringList pieces = version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
    std::array<qint64, 3> numbers{0, 0, 0};
    for (qsizetype i = 0; i < qsizetype(numbers.size()) && i < pieces.size(); ++i) {
        bool ok = false;
        const qint64 number = pieces.at(i).toLongLong(&ok);
        numbers[size_t(i)] = ok ? number : 0;
    }
    return numbers;
}

} // namespace

bool VersionUtils::isLessThan(const QString &a, const QString &b)
{
    const auto left = parse(a);
    const auto right = parse(b);
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return false;
}
