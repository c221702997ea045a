// Desktop systems other than Windows: the terminal is already attached, there is no COM, and
// the window manager themes the title bar.
#include "platform/platform.h"

#include "platform/folder_dialog.h"
#include "platform/portable/portal_folder_dialog.h"
#include "platform/portable/quick_folder_dialog.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>

namespace platform {

void attachConsole() {}

ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;

void applySystemTheme(std::uintptr_t) {}

void watchSystemTheme(std::uintptr_t) {}

bool isColorizationChange(const void *)
{
    return false;
}

void watchPowerResume(std::uintptr_t, std::function<void()>) {}

void allowForegroundFor(qint64) {}

bool registerUrlScheme(const QString &, const QString &)
{
    return true; // the desktop entry installed with the program declares x-scheme-handler/lumivast
}

void showFatalMessage(const QString &title, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    const QString platformName = QGuiApplication::platformName();
    if (!qGuiApp || platformName == QLatin1String("offscreen") ||
        platformName == QLatin1String("minimal"))
        return; // nobody could see a window

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            property string heading
            property string body
            signal done()
            title: heading; width: 460; height: 180; visible: true; color: "#111111"
            Column {
                anchors.fill: parent; anchors.margins: 20; spacing: 16
                Text { text: body; color: "white"; wrapMode: Text.Wrap; width: parent.width }
                Button { text: "OK"; onClicked: done() }
            }
            onClosing: done()
        })",
                      QUrl());
    std::unique_ptr<QObject> window(component.createWithInitialProperties(
        {{QStringLiteral("heading"), title}, {QStringLiteral("body"), message}}));
    if (!window)
        return;
    QEventLoop loop;
    QObject::connect(window.get(), SIGNAL(done()), &loop, SLOT(quit()));
    loop.exec();
}

std::shared_ptr<FolderDialog> createFolderDialog()
{
    return std::make_shared<PortalFolderDialog>(std::make_shared<QuickFolderDialog>());
}

} // namespace platform
