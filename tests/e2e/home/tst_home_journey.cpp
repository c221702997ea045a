// A named user signs in through the real root object and lands on the rendered dashboard with
// their groups: splash, phone step, the code read from the local service, home.
//
// With LUMIVAST_SCREENSHOT_DIR set, the window is saved on the dashboard. CTest runs it with the
// software renderer, which draws no masks (the pictures stay blank); run the program under
// xvfb-run with QT_QPA_PLATFORM=xcb to see them.
#include "journey_support.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAsha = u"+15555550101"_s;

} // namespace

class TestHomeJourney final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        journey::prepare(m_data.path());
    }

    void namedUserLandsOnTheDashboard()
    {
        QQuickView view;
        journey::launch(view, {.mediaImages = true, .activate = true});
        if (QTest::currentTestFailed())
            return;
        QQuickItem *root = view.rootObject();
        QTRY_VERIFY(root->findChild<QQuickItem *>(u"phoneInput"_s));

        // Pick the United States in the country list, then type the number.
        journey::click(view, root->findChild<QQuickItem *>(u"countryButton"_s));
        QObject *picker =
            root->findChild<QQuickItem *>(u"phoneField"_s)->property("picker").value<QObject *>();
        QTRY_VERIFY(picker->property("opened").toBool());
        journey::typeText(view, u"united states"_s);
        QTRY_COMPARE(picker->property("list").value<QObject *>()->property("count").toInt(), 1);
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(root->findChild<QQuickItem *>(u"dialCode"_s)->property("text"), QVariant(u"+1"_s));
        journey::click(view, root->findChild<QQuickItem *>(u"phoneInput"_s));
        journey::typeText(view, kAsha.mid(2));
        journey::click(view, root->findChild<QQuickItem *>(u"termsCheckbox"_s));
        journey::click(view, root->findChild<QQuickItem *>(u"sendButton"_s));

        QQuickItem *otpInput = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (otpInput = root->findChild<QQuickItem *>(u"otpInput"_s)) != nullptr, 10000);
        const QString code = devserver::otp(kAsha);
        QCOMPARE(code.size(), 6);
        QTRY_COMPARE(root->findChild<QQuickItem *>(u"countdownText"_s)->property("text"),
                     QVariant(u"Resend in 01:00"_s));
        QTest::qWait(600); // the step's fade-in
        journey::click(view, otpInput);
        journey::typeText(view, code);

        // A named user goes straight home, and home is the dashboard, not "/notfound".
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kHome, 15000);
        QCOMPARE(Navigator::instance().currentRoute(), AppPages::kHome);
        QQuickItem *dashboard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dashboard = root->findChild<QQuickItem *>(u"dashboardPage"_s)) !=
                                         nullptr &&
                                     dashboard->isVisible(),
                                 10000);
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = dashboard->findChild<QQuickItem *>(u"groupGrid"_s)) != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 4, 10000);
        QTRY_VERIFY(list->property("visible").toBool());
        QTRY_COMPARE(dashboard->findChild<QQuickItem *>(u"eventsCount"_s)->property("text"),
                     QVariant(u"4"_s));
        QCOMPARE(cardNames(list), (QStringList{u"City Marathon 2026"_s, u"Family Diwali"_s,
                                               u"Goa Trip 2026"_s, u"Ben's Wedding"_s}));
        // Groups with a picture show it; the others the backdrop.
        for (const QString &name :
             {u"City Marathon 2026"_s, u"Family Diwali"_s, u"Goa Trip 2026"_s})
            QTRY_COMPARE_WITH_TIMEOUT(avatarStatus(list, name), 1 /* Image.Ready */, 30000);
        QCOMPARE(avatarStatus(list, u"Ben's Wedding"_s), -1);
        // The sidebar marks the Dashboard entry.
        QQuickItem *entry = root->findChild<QQuickItem *>(u"dashboardItem"_s);
        QVERIFY(entry);
        QVERIFY(entry->property("selected").toBool());
        QTest::qWait(600);
        journey::screenshot(view, u"home-dashboard"_s);
    }

private:
    /// The names on the grid's cards, in grid order.
    static QStringList cardNames(QQuickItem *grid)
    {
        QStringList names;
        const int count = grid->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *cell = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, cell),
                                      Q_ARG(int, i));
            QQuickItem *card = cell ? cell->findChild<QQuickItem *>(u"groupCard"_s) : nullptr;
            names << (card ? card->property("name").toString() : QString());
        }
        return names;
    }

    /// The status of the picture on the card named `name`; -1 without one.
    static int avatarStatus(QQuickItem *grid, const QString &name)
    {
        const int count = grid->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *cell = nullptr;
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, cell),
                                      Q_ARG(int, i));
            QQuickItem *card = cell ? cell->findChild<QQuickItem *>(u"groupCard"_s) : nullptr;
            if (!card || card->property("name").toString() != name)
                continue;
            auto *loader = card->findChild<QQuickItem *>(u"avatar"_s);
            auto *avatar = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
            auto *picture = avatar ? avatar->findChild<QQuickItem *>(u"picture"_s) : nullptr;
            return picture ? picture->property("status").toInt() : -1;
        }
        return -2;
    }

    QTemporaryDir m_data;
};

QTEST_MAIN(TestHomeJourney)

#include "tst_home_journey.moc"
