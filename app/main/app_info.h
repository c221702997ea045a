#pragma once

#include <QObject>
#include <QQmlEngine>

/// The app's package metadata and the process-wide values start-up sets.
class AppInfo final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version NOTIFY loaded)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY loaded)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY loaded)

public:
    [[nodiscard]] static AppInfo &instance();
    static AppInfo *create(QQmlEngine *, QJSEngine *);

    /// Reads the package metadata and sets `appVersion` to version + "+" + build number.
    void loadPackageInfo();

    /// The package version, e.g. "1.0.19"; empty until loaded.
    [[nodiscard]] const QString &version() const { return m_version; }
    [[nodiscard]] const QString &buildNumber() const { return m_buildNumber; }
    /// version + "+" + build number, e.g. "1.0.19+19"; empty until loaded.
    [[nodiscard]] const QString &appVersion() const { return m_appVersion; }
    [[nodiscard]] bool isLoaded() const { return !m_appVersion.isEmpty(); }

    /// For tests of version-dependent behaviour.
    void setPackageInfo(const QString &version, const QString &buildNumber);

Q_SIGNALS:
    void loaded();

private:
    using QObject::QObject;
    QString m_version;
    QString m_buildNumber;
    QString m_appVersion;
};
