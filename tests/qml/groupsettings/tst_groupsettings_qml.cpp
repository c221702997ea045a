#include "services/media_image_provider.h"

#include "groups_support.h"
#include "quick_test_setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

using namespace Qt::Literals::StringLiterals;
using namespace groups_support;

/// Sign-in and the service's own view of the Book Club, for the screens' keyboard walks.
class SettingsTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// Seed data again and `phone` signed in.
    Q_INVOKABLE bool signIn(const QString &phone) { return signInFresh(phone); }

    /// The Book Club's row at the service, past row-level security; empty once deleted.
    Q_INVOKABLE QVariantMap serviceGroup(const QString &groupId) const
    {
        const auto response =
            devserver::call("GET", u"/rest/v1/groups?select=name,show_ads&group_id=eq."_s + groupId,
                            {}, kServiceRoleKey);
        const QJsonArray rows = QJsonDocument::fromJson(response.body).array();
        return rows.isEmpty() ? QVariantMap() : rows.first().toObject().toVariantMap();
    }

    /// Membership rows of `memberId` at the service (1 while a member, 0 once removed).
    Q_INVOKABLE int serviceMembership(const QString &memberId) const
    {
        const auto response =
            devserver::call("GET", u"/rest/v1/members?select=member_id&member_id=eq."_s + memberId,
                            {}, kServiceRoleKey);
        return int(QJsonDocument::fromJson(response.body).array().size());
    }

    /// Where screenshots go; empty: none are taken.
    Q_INVOKABLE QString screenshotDir() const
    {
        return qEnvironmentVariable("LUMIVAST_SCREENSHOT_DIR");
    }
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        testing::prepareQuickTestApplication(m_dataDir.path());
        initServices(m_dataDir.path());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testing::prepareQuickTestEngine(engine, u"SettingsTest"_s, &m_support);
        MediaImageProvider::install(engine);
    }

private:
    QTemporaryDir m_dataDir;
    SettingsTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(groupsettings, Setup)

#include "tst_groupsettings_qml.moc"
