#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <stdexcept>

/// A row from tests/data.
inline QJsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMIVAST_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QJsonDocument::fromJson(file.readAll()).object();
}

/// A JSON object written inline, for rows too small to deserve a file.
inline QJsonObject row(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad inline row: %s", json);
    return document.object();
}

/// Runs `read` and checks that it fails naming `key` in quotes, and without the value's text.
/// Returns false (after a QTest failure) otherwise.
inline bool failsNaming(const std::function<void()> &read, const QString &key,
                        const QString &valueText)
{
    try {
        read();
    } catch (const std::invalid_argument &e) {
        const QString what = QString::fromUtf8(e.what());
        if (!what.contains(u'"' + key + u'"')) {
            qWarning("failure names no key: %s", e.what());
            return false;
        }
        if (!valueText.isEmpty() && what.contains(valueText)) {
            qWarning("failure carries the value: %s", e.what());
            return false;
        }
        return true;
    }
    qWarning("a bad value was accepted for %s", qPrintable(key));
    return false;
}
