/*
 * Puts a noun in the form its count takes, once for C++ and once as a thin QML wrapper that
 * forwards to it.
 */
#include "utils/counts.h"

using namespace Qt::Literals::StringLiterals;

QString Counts::of(qint64 count, const QString &noun, const QString &plural)
{
    // The parameter `noun` hides the method of that name, hence the qualified call.
    return QString::number(count) + u' ' + Counts::noun(count, noun, plural);
}

QString Counts::noun(qint64 count, const QString &noun, const QString &plural)
{
    if (count == 1)
        return noun;
    // With 2, "photo" gives "photos"; an irregular noun needs its plural passed in. Zero and
    // negative counts come here too.
    return plural.isEmpty() ? noun + u's' : plural;
}

CountsQml *CountsQml::create(QQmlEngine *, QJSEngine *)
{
    static CountsQml counts;
    QQmlEngine::setObjectOwnership(&counts, QQmlEngine::CppOwnership);
    return &counts;
}

QString CountsQml::of(int count, const QString &noun, const QString &plural) const
{
    return Counts::of(count, noun, plural);
}

QString CountsQml::noun(int count, const QString &noun, const QString &plural) const
{
    return Counts::noun(count, noun, plural);
}
