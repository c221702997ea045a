#include "main/app_info.h"

AppInfo &AppInfo::instance()
{
    static AppInfo info;
    return info;
}

AppInfo *AppInfo::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void AppInfo::loadPackageInfo()
{
    setPackageInfo(QStringLiteral(LUMIVAST_APP_VERSION), QStringLiteral(LUMIVAST_APP_BUILD));
}

void AppInfo::setPackageInfo(const QString &version, const QString &buildNumber)
{
    m_version = version;
    m_buildNumber = buildNumber;
    m_appVersion = version + QLatin1Char('+') + buildNumber;
    Q_EMIT loaded();
}
