// The one desktop shell around the route stack, through the real root object against the local
// service: however many shell routes are stacked there is one sidebar and one upload status panel,
// the sidebar selects the entry of the route on top, the keyboard passes sidebar, top bar and page
// in that order, and full-page routes show without the shell.
//
// With LUMIVAST_SCREENSHOT_DIR set, the window is saved on the dashboard and on the settings page.
#include "controllers/upload_status_panel_controller.h"
#include "main/app_info.h"
#include "main/app_runtime.h"
#include "models/upload_history_model.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/media_image_provider.h"
#include "services/storage_service.h"
#include "theme/theme_assets.h"

#include "local_session.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAsha = u"+15555550101"_s;
const QString kGoa = u"a0000000-0000-4000-8000-000000000001"_s;

bool isVisibleNamed(QQuickItem *root, const QString &name)
{
    auto *item = root ? root->findChild<QQuickItem *>(name) : nullptr;
    return item && item->isVisible();
}

} // namespace

class TestShell final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QQuickView m_view;

    QQuickItem *root() const { return m_view.rootObject(); }
    QQuickItem *shell() const { return root()->property("shell").value<QQuickItem *>(); }
    QQuickItem *stack() const { return root()->property("stackView").value<QQuickItem *>(); }
    QQuickItem *currentPage() const
    {
        return stack() ? stack()->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *named(const QString &name) const { return root()->findChild<QQuickItem *>(name); }

    /// Waits until the page of `route` is on top and its fade is over.
    bool settledOn(const QString &route) const
    {
        QQuickItem *page = currentPage();
        return page && page->property("routeName").toString() == route &&
               !stack()->property("busy").toBool();
    }

    int countNamed(const QString &name) const
    {
        return int(root()->findChildren<QQuickItem *>(name).size());
    }

    void screenshot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("LUMIVAST_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(m_view.grabWindow().save(QDir(dir).filePath(name + u".png"_s)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QQuickStyle::setStyle(u"Basic"_s);
        ThemeAssets::loadFonts();
        AppInfo::instance().loadPackageInfo();
        testing::initLocalServices(m_data.path());
        QVERIFY(devserver::reset());
        QVERIFY(testing::signInWithSentCode(kAsha));
        // A batch from an earlier run, so that the status panel has something to show.
        const UploadHistoryModel earlier(kGoa, u"Goa Trip 2026"_s, 3, 1, 0, 4,
                                         QDateTime::currentDateTime().addSecs(-600));
        testing::awaitBlocking(StorageService::setString(
            StorageService::kUploadHistory,
            QString::fromUtf8(QJsonDocument(QJsonArray{earlier.toJson()}).toJson())));

        m_view.engine()->addImportPath(u"qrc:/"_s);
        AppRuntime::set(m_view.engine(), &m_view, nullptr, {});
        MediaImageProvider::install(m_view.engine());
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.resize(1280, 800);
        m_view.setSource(QUrl(u"qrc:/Lumivast/main/LumivastApp.qml"_s));
        QCOMPARE(m_view.status(), QQuickView::Ready);
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));
        m_view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_view));

        // The splash screen is full-page: the shell is there, but nothing of it is built yet.
        QTRY_VERIFY(shell());
        QCOMPARE(Navigator::instance().currentRoute(), AppPages::kSplash);
        QVERIFY(!shell()->property("sidebar").value<QQuickItem *>());
        QVERIFY(!isVisibleNamed(root(), u"uploadStatusCard"_s));

        // A signed-in user goes on to the dashboard.
        QTRY_VERIFY_WITH_TIMEOUT(settledOn(AppPages::kHome), 20000);
    }

    void oneShellHoweverManyShellRoutesAreStacked()
    {
        QQuickItem *grid = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((grid = named(u"groupGrid"_s)) && grid->isVisible() &&
                                     grid->property("count").toInt() == 4,
                                 10000);
        QTest::qWait(600);
        screenshot(u"shell-dashboard"_s);

        Navigator::instance().push(AppPages::kInvite,
                                   {{u"groupId"_s, kGoa}, {u"inviteCode"_s, u"11112222"_s}});
        QTRY_VERIFY(settledOn(AppPages::kInvite));
        Navigator::instance().push(AppPages::kProfile);
        QTRY_VERIFY(settledOn(AppPages::kProfile));
        QTRY_COMPARE_WITH_TIMEOUT(named(u"profileName"_s)->property("text").toString(),
                                  u"Asha Verma"_s, 10000);
        QTest::qWait(600);
        screenshot(u"shell-settings"_s);

        QCOMPARE(stack()->property("depth").toInt(), 3);
        QCOMPARE(countNamed(u"uploadStatusPanel"_s), 1);
        QCOMPARE(root()->findChildren<UploadStatusPanelController *>().size(), 1);
        QCOMPARE(countNamed(u"dashboardItem"_s), 1);
        QVERIFY(isVisibleNamed(root(), u"uploadStatusCard"_s));
        QVERIFY(isVisibleNamed(root(), u"settingsItem"_s));

        // The sidebar marks the entry of the route on top.
        QVERIFY(named(u"settingsItem"_s)->property("selected").toBool());
        QVERIFY(!named(u"dashboardItem"_s)->property("selected").toBool());
        Navigator::instance().pop();
        QTRY_VERIFY(settledOn(AppPages::kInvite));
        QVERIFY(named(u"dashboardItem"_s)->property("selected").toBool());
        QVERIFY(!named(u"settingsItem"_s)->property("selected").toBool());

        // Each page keeps its content beside the sidebar.
        auto *content = currentPage()->findChild<QQuickItem *>(u"shellContent"_s);
        QVERIFY(content);
        QCOMPARE(content->mapToScene({0, 0}).x(), 241.0);
        QCOMPARE(content->width(), 1280.0 - 241);

        // "Dashboard" leaves the stack with the dashboard alone, the shell still the same one.
        QQuickItem *sidebar = shell()->property("sidebar").value<QQuickItem *>();
        QTest::mouseClick(&m_view, Qt::LeftButton, {},
                          named(u"dashboardItem"_s)->mapToScene({20, 20}).toPoint());
        QTRY_VERIFY(settledOn(AppPages::kHome));
        QCOMPARE(Navigator::instance().depth(), 1);
        QCOMPARE(shell()->property("sidebar").value<QQuickItem *>(), sidebar);
        QCOMPARE(countNamed(u"uploadStatusPanel"_s), 1);
    }

    void fullPageRoutesShowNoShell_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("shownAs");
        QTest::newRow("group page") << AppPages::kGroupDetail << QVariantMap{{u"groupId"_s, kGoa}}
                                    << AppPages::kGroupDetail;
        QTest::newRow("upload pipeline")
            << AppPages::kUploadStatus << QVariantMap() << AppPages::kUploadStatus;
        QTest::newRow("event list")
            << AppPages::kActiveEvents << QVariantMap() << AppPages::kActiveEvents;
        QTest::newRow("sign-in") << AppPages::kWelcome << QVariantMap() << AppPages::kWelcome;
        QTest::newRow("unknown route") << u"/nowhere"_s << QVariantMap() << AppPages::kNotFound;
    }

    void fullPageRoutesShowNoShell()
    {
        QFETCH(QString, route);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, shownAs);
        Navigator::instance().replaceAll(AppPages::kHome);
        QTRY_VERIFY(settledOn(AppPages::kHome));
        QVERIFY(isVisibleNamed(root(), u"sidebarSlot"_s));

        Navigator::instance().push(route, arguments);
        QTRY_VERIFY(settledOn(shownAs));
        QTRY_VERIFY(!isVisibleNamed(root(), u"sidebarSlot"_s));
        QVERIFY(!isVisibleNamed(root(), u"uploadStatusSlot"_s));
        QCOMPARE(currentPage()->mapToScene({0, 0}).x(), 0.0);
        QCOMPARE(currentPage()->width(), 1280.0);
        QVERIFY(!named(u"sidebarSlot"_s)->isEnabled());

        Navigator::instance().pop();
        QTRY_VERIFY(settledOn(AppPages::kHome));
        QTRY_VERIFY(isVisibleNamed(root(), u"sidebarSlot"_s));
        QVERIFY(isVisibleNamed(root(), u"uploadStatusSlot"_s));
    }

    // Tab goes from the sidebar to the top bar and on into the page; Ctrl+Shift+U reaches the
    // one status panel.
    void keyboardOnTheDashboard()
    {
        Navigator::instance().replaceAll(AppPages::kHome);
        QTRY_VERIFY(settledOn(AppPages::kHome));
        QQuickItem *logout = named(u"logoutItem"_s);
        // The page left before may not be gone yet: the top bar is the one on the page on top.
        QQuickItem *search = currentPage()->findChild<QQuickItem *>(u"searchField"_s);
        logout->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(logout->hasActiveFocus());
        QTest::keyClick(&m_view, Qt::Key_Tab);
        QVERIFY(search->hasActiveFocus());
        QTest::keyClick(&m_view, Qt::Key_Tab);
        QCOMPARE(m_view.activeFocusItem(),
                 currentPage()->findChild<QQuickItem *>(u"joinGroupButton"_s));
        QTest::keyClick(&m_view, Qt::Key_Backtab);
        QTest::keyClick(&m_view, Qt::Key_Backtab);
        QVERIFY(logout->hasActiveFocus());

        QTest::keyClick(&m_view, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(named(u"uploadStatusSummary"_s)->hasActiveFocus());
    }

    void cleanupTestCase()
    {
        // Leave the store as a fresh start would find it.
        testing::awaitBlocking(StorageService::clearUploadHistory());
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
