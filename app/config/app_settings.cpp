#include "config/app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

QString defaultPath()
{
    const QByteArray fromEnv = qgetenv("LUMIVAST_SETTINGS");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("settings.json"));
}

} // namespace

const AppSettings &AppSettings::instance()
{
    static const AppSettings settings = load(defaultPath());
    return settings;
}

AppSettings AppSettings::load(const QString &path)
{
    AppSettings settings;
    settings.m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        settings.m_error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return settings;
    }
    QJsonParseError parseError{};
    const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        settings.m_error =
            QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return settings;
    }
    settings.m_values = doc.object();
    return settings;
}

QString AppSettings::value(const QString &key) const
{
    const QByteArray envName = "LUMIVAST_" + key.toUpper().toUtf8();
    if (qEnvironmentVariableIsSet(envName.constData()))
        return qEnvironmentVariable(envName.constData());
    return m_values.value(key).toString();
}

qint64 AppSettings::imageDiskCacheBytes() const
{
    constexpr qint64 kDefaultMegabytes = 500;
    const QString key = QStringLiteral("image_disk_cache_mb");
    const QJsonValue stored = m_values.value(key);
    bool ok = false;
    qint64 megabytes = value(key).toLongLong(&ok);
    if (!ok && stored.isDouble()) {
        megabytes = stored.toInteger();
        ok = true;
    }
    if (!ok || megabytes <= 0)
        megabytes = kDefaultMegabytes;
    return megabytes * 1000 * 1000;
}

QVariantMap AppSettings::pushOptions() const
{
    return m_values.value(QStringLiteral("push")).toObject().toVariantMap();
}
