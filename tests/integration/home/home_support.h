#pragma once

// The dashboard's controller against the local service: the demo users and their groups, and
// what every home test program sets up once and before each case.

#include "controllers/home_controller.h"
#include "main/app_runtime.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/deep_link_service.h"

#include "local_session.h"
#include "shown_toasts.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace home_support {

using namespace Qt::Literals::StringLiterals;

inline const QString kAsha = u"+15555550101"_s;
inline const QString kBen = u"+15555550106"_s;
inline const QString kChloe = u"+15555550107"_s;
inline const QString kFarid = u"+15555550108"_s;
inline const QString kGita = u"+15555550109"_s;

inline const QString kGoa = u"Goa Trip 2026"_s;
inline const QString kWedding = u"Ben's Wedding"_s;
inline const QString kClosed = u"Closed Club"_s;
inline const QString kFullHouse = u"Full House"_s;
inline const QString kMarathon = u"City Marathon 2026"_s;
inline const QString kDiwali = u"Family Diwali"_s;

inline QStringList namesOf(const QList<GroupModel> &groups)
{
    QStringList names;
    for (const GroupModel &group : groups)
        names << group.name();
    return names;
}

/// The names the grid lists, in row order.
inline QStringList listedNames(HomeController &controller)
{
    const GroupListModel &model = *controller.groupList();
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), GroupListModel::NameRole).toString();
    return names;
}

inline const GroupModel *findGroup(const QList<GroupModel> &groups, const QString &name)
{
    for (const GroupModel &group : groups) {
        if (group.name() == name)
            return &group;
    }
    return nullptr;
}

/// What a home test class derives from: the services on the local service with an in-memory
/// session, a shown window as the app's, and invite links handed to it.
class HomeFixture
{
protected:
    /// From the test's initTestCase.
    void setUpOnce()
    {
        QVERIFY(m_dataDir.isValid());
        testing::initLocalServices(m_dataDir.path());

        m_window.resize(1280, 800);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        AppRuntime::set(&m_engine, &m_window, nullptr, {});
        // Later links arrive the way the host hands over a later start's arguments.
        AppRuntime::setLaterArgumentsWatch(
            [this](AppRuntime::ArgumentsReceiver receiver) { m_deliver = std::move(receiver); });
        testing::awaitBlocking(DeepLinkService::instance().init());
        QVERIFY(m_deliver);
    }

    /// From the test's init: seed data, signed out, no pending invite, on the dashboard's route
    /// with no toast.
    static void setUpCase()
    {
        QVERIFY(devserver::reset());
        signOut();
        (void)DeepLinkService::instance().consumeInviteCode();
        Navigator::instance().replaceAll(AppPages::kHome);
        QVERIFY(testing::dismissAllToasts());
    }

    /// A dashboard controller whose first load has finished.
    static std::unique_ptr<HomeController> openDashboard()
    {
        auto controller = std::make_unique<HomeController>();
        QSignalSpy settled(controller.get(), &HomeController::groupsSettled);
        controller->onInit();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000); }();
        return controller;
    }

    /// Hands `link` over as a later start of the program would.
    void deliver(const QString &link) { m_deliver({link.toUtf8()}); }

    static void signIn(const QString &phone)
    {
        signOut();
        QVERIFY(testing::signInWithSentCode(phone));
    }

    static void signOut()
    {
        if (SupabaseService::instance().isLoggedIn())
            testing::awaitBlocking(SupabaseService::instance().signOut());
    }

    [[nodiscard]] QString filePath(const QString &name) const { return m_dataDir.filePath(name); }

private:
    QTemporaryDir m_dataDir;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    AppRuntime::ArgumentsReceiver m_deliver;
};

} // namespace home_support
