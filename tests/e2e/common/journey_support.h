#pragma once

// The real root object in a window against the local service, started the way every journey
// starts it, and the input a user gives it.
//
// The helpers check with QVERIFY/QCOMPARE, which leave only the helper: a caller that goes on
// after one tests `QTest::currentTestFailed()` first.

#include "signin_support.h"

#include "main/app_info.h"
#include "main/app_runtime.h"
#include "routes/app_pages.h"
#include "services/media_image_provider.h"
#include "theme/theme_assets.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

namespace journey {

/// Once per program: the style, fonts and package information the program sets up, the services
/// on the local service with the store in `dataDir`, and a signed-out start on seed data.
inline void prepare(const QString &dataDir)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ThemeAssets::loadFonts();
    AppInfo::instance().loadPackageInfo();
    testing::initLocalServices(dataDir);
    QVERIFY(signin_support::freshStart());
}

struct LaunchOptions
{
    /// Pictures from the service are drawn (the program installs the provider too).
    bool mediaImages = false;
    /// The window takes the keyboard before the journey starts.
    bool activate = false;
    /// The host's channels; none answers without one.
    channels::Messenger *messenger = nullptr;
};

/// Loads the root object into `view`, shows it and waits until the splash has sent the
/// signed-out user to the phone step.
inline void launch(QQuickView &view, LaunchOptions options = {})
{
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    AppRuntime::set(view.engine(), &view, options.messenger, {});
    if (options.mediaImages)
        MediaImageProvider::install(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setSource(QUrl(QStringLiteral("qrc:/Lumivast/main/LumivastApp.qml")));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (options.activate) {
        view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&view));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Navigator::instance().requestedRoute(), AppPages::kWelcome, 20000);
}

/// A left click in the middle of `item`.
inline void click(QQuickView &view, QQuickItem *item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
}

/// One key press per character, as typed on a keyboard.
inline void typeText(QQuickView &view, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&view, c.toLatin1());
}

/// The card named `name` on the dashboard's grid, once it is laid out; null before.
inline QQuickItem *cardNamed(QQuickItem *dashboard, const QString &name)
{
    auto *grid =
        dashboard ? dashboard->findChild<QQuickItem *>(QStringLiteral("groupGrid")) : nullptr;
    if (!grid)
        return nullptr;
    const int count = grid->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *cell = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, cell),
                                  Q_ARG(int, i));
        QQuickItem *card =
            cell ? cell->findChild<QQuickItem *>(QStringLiteral("groupCard")) : nullptr;
        if (card && card->property("name").toString() == name)
            return card;
    }
    return nullptr;
}

/// Saves the window as `<name>.png` in LUMIVAST_SCREENSHOT_DIR; nothing when it is not set.
inline void screenshot(QQuickView &view, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUMIVAST_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(view.grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

/// Signs in a United States number (`phone` with its "+1") through the phone and code steps by
/// mouse and keyboard, up to typing the sent code; where the app goes next is the caller's check.
inline void enterPhoneAndCode(QQuickView &view, QQuickItem *root, const QString &phone)
{
    QTRY_VERIFY(root->findChild<QQuickItem *>(QStringLiteral("phoneInput")));
    click(view, root->findChild<QQuickItem *>(QStringLiteral("countryButton")));
    QObject *picker = root->findChild<QQuickItem *>(QStringLiteral("phoneField"))
                          ->property("picker")
                          .value<QObject *>();
    QTRY_VERIFY(picker->property("opened").toBool());
    typeText(view, QStringLiteral("united states"));
    QTRY_COMPARE(picker->property("list").value<QObject *>()->property("count").toInt(), 1);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Return);
    QTRY_VERIFY(!picker->property("visible").toBool());
    click(view, root->findChild<QQuickItem *>(QStringLiteral("phoneInput")));
    typeText(view, phone.mid(2));
    click(view, root->findChild<QQuickItem *>(QStringLiteral("termsCheckbox")));
    click(view, root->findChild<QQuickItem *>(QStringLiteral("sendButton")));
    QQuickItem *otpInput = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (otpInput = root->findChild<QQuickItem *>(QStringLiteral("otpInput"))) != nullptr, 10000);
    const QString code = devserver::otp(phone);
    QCOMPARE(code.size(), 6);
    QTest::qWait(600); // the step's fade-in
    click(view, otpInput);
    typeText(view, code);
}

} // namespace journey
