#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace channels {
class Messenger;
}

namespace platform {
class FolderDialog;
}

/// The channel "com.lumivast/folder_picker": "pickMultipleDirectories" shows the platform's
/// folder dialog and answers the chosen folders' paths. It never answers with an error: a
/// cancelled or failed dialog is an empty list.
class FolderPickerChannel final
{
public:
    FolderPickerChannel() = delete;

    static inline const QString kName = QStringLiteral("com.lumivast/folder_picker");
    static inline const QString kDefaultTitle = QStringLiteral("Select folders");

    static void registerOn(channels::Messenger &messenger,
                           std::shared_ptr<platform::FolderDialog> dialog);

    /// The dialog's title for a call's arguments: "dialogTitle" when they are a map holding it as
    /// a string (an empty one too), else "Select folders".
    [[nodiscard]] static QString titleFrom(const QVariant &arguments);
};
