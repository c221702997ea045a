#pragma once

#include "platform/folder_dialog.h"

#include <QUrl>

namespace platform {

/// Our own folder chooser in a window of its own, where no desktop portal runs.
class QuickFolderDialog final : public FolderDialog
{
public:
    /// The chooser's screen; its root takes a FolderBrowser as "browser".
    static inline const QUrl kScreen = QUrl(QStringLiteral("qrc:/lumivast/host/FolderChooser.qml"));

    void pickFolders(const QString &title, Done done) override;
};

} // namespace platform
