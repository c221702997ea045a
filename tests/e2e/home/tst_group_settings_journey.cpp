// An owner renames a group through the real root object against the local service: Asha signs
// in, opens "Group Settings" on her card, renames the group in the dialog, goes back, and the
// dashboard shows the new name without a reload; the service holds it.
//
// With LUMIVAST_SCREENSHOT_DIR set, the window is saved on the settings screen, with the rename
// dialog open and on the dashboard afterwards.
#include "journey_support.h"

#include "groups_support.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAsha = u"+15555550101"_s;                        // owns Goa Trip 2026
const QString kGoa = u"a0000000-0000-4000-8000-000000000001"_s; // Goa Trip 2026
const QString kOldName = u"Goa Trip 2026"_s;
const QString kNewName = u"Goa Reunion 2027"_s;

/// The group's name as the service holds it, read past row-level security.
QString serviceName(const QString &groupId)
{
    const auto response =
        devserver::call("GET", u"/rest/v1/groups?select=name&group_id=eq."_s + groupId, {},
                        groups_support::kServiceRoleKey);
    const QJsonArray rows = QJsonDocument::fromJson(response.body).array();
    return rows.isEmpty() ? QString() : rows.first().toObject().value("name"_L1).toString();
}

} // namespace

class TestGroupSettingsJourney final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        journey::prepare(m_data.path());
    }

    void ownerRenamesFromTheDashboard()
    {
        QQuickView view;
        journey::launch(view, {.activate = true});
        if (QTest::currentTestFailed())
            return;
        QQuickItem *root = view.rootObject();
        journey::enterPhoneAndCode(view, root, kAsha);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kHome, 15000);

        QQuickItem *dashboard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dashboard = root->findChild<QQuickItem *>(u"dashboardPage"_s)) !=
                                         nullptr &&
                                     dashboard->isVisible(),
                                 10000);
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = journey::cardNamed(dashboard, kOldName)) != nullptr,
                                 10000);
        auto *settingsButton = card->findChild<QQuickItem *>(u"settingsButton"_s);
        QVERIFY(settingsButton);
        QTRY_VERIFY(settingsButton->isVisible());
        journey::click(view, settingsButton);

        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kGroupSettings,
                                  5000);
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = visibleNamed(root, u"settingsPage"_s)) != nullptr, 10000);
        QTRY_COMPARE(page->findChild<QQuickItem *>(u"groupName"_s)->property("text").toString(),
                     kOldName);
        QTest::qWait(400); // the page's entrance
        journey::screenshot(view, u"group-settings"_s);

        auto *editButton = page->findChild<QQuickItem *>(u"editNameButton"_s);
        QVERIFY(editButton && editButton->isVisible());
        journey::click(view, editButton);
        QObject *dialog = root->findChild<QObject *>(u"renameDialog"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto *field = root->findChild<QQuickItem *>(u"groupNameField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), kOldName);
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        journey::typeText(view, kNewName);
        journey::screenshot(view, u"group-settings-rename"_s);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // The screen and the service both hold the new name.
        QTRY_COMPARE_WITH_TIMEOUT(
            page->findChild<QQuickItem *>(u"groupName"_s)->property("text").toString(), kNewName,
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(serviceName(kGoa), kNewName, 5000);

        // Back to the dashboard, which shows the change without a manual reload.
        auto *back = visibleNamed(root, u"backButton"_s);
        QVERIFY(back);
        journey::click(view, back);
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().currentRoute(), AppPages::kHome, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(journey::cardNamed(dashboard, kNewName) != nullptr, 10000);
        QCOMPARE(journey::cardNamed(dashboard, kOldName), nullptr);
        QTest::qWait(400);
        journey::screenshot(view, u"dashboard-after-rename"_s);
    }

private:
    /// The first visible item named `name` under `root` (pages below the top stay loaded).
    static QQuickItem *visibleNamed(QQuickItem *root, const QString &name)
    {
        const auto items = root->findChildren<QQuickItem *>(name);
        for (QQuickItem *item : items) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

    QTemporaryDir m_data;
};

QTEST_MAIN(TestGroupSettingsJourney)

#include "tst_group_settings_journey.moc"
