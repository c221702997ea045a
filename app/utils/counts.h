#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

/// Counted nouns for every text and accessible name: "1 photo", "2 photos", "0 photos". A count
/// takes the plural unless it is exactly 1.
class Counts final
{
public:
    Counts() = delete;

    /// The count, a blank and the noun in the form the count takes.
    [[nodiscard]] static QString of(qint64 count, const QString &noun, const QString &plural = {});
    /// The noun alone in the form `count` takes; `plural` defaults to the noun + "s".
    [[nodiscard]] static QString noun(qint64 count, const QString &noun,
                                      const QString &plural = {});
};

/// `Counts` for QML, as the singleton `Counts`.
class CountsQml final : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Counts)
    QML_SINGLETON

public:
    static CountsQml *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString of(int count, const QString &noun, const QString &plural = {}) const;
    Q_INVOKABLE QString noun(int count, const QString &noun, const QString &plural = {}) const;
};
