#include "platform/portable/quick_folder_dialog.h"

#include "platform/portable/folder_browser.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickView>

Q_LOGGING_CATEGORY(lcFolderChooser, "lumivast.host.folderpicker")

namespace platform {

void QuickFolderDialog::pickFolders(const QString &title, Done done)
{
    auto *view = new QQuickView;
    auto *browser = new FolderBrowser(QDir::homePath(), view);
    view->setTitle(title);
    view->setModality(Qt::ApplicationModal);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setInitialProperties(
        {{QStringLiteral("browser"), QVariant::fromValue<QObject *>(browser)}});
    QObject::connect(browser, &FolderBrowser::finished, view,
                     [view, done = std::move(done)](const QStringList &folders) {
                         view->hide();
                         view->deleteLater();
                         done(folders);
                     });
    // Closing the window is cancelling; after a choice the browser ignores this.
    QObject::connect(view, &QWindow::visibleChanged, browser, [browser](bool visible) {
        if (!visible)
            browser->cancel();
    });
    view->setSource(kScreen);
    if (view->status() != QQuickView::Ready) {
        qCWarning(lcFolderChooser) << "[FolderPicker] chooser failed to load:" << view->errors();
        browser->cancel();
        return;
    }
    view->resize(560, 600);
    view->show();
    view->requestActivate();
}

} // namespace platform
