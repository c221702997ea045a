#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

/// The system's dialog for choosing several folders at once.
class FolderDialog
{
public:
    using Done = std::function<void(const QStringList &folders)>;

    virtual ~FolderDialog() = default;

    /// Shows the dialog titled `title` and calls `done` exactly once with the absolute paths of
    /// the chosen folders, in the order the dialog gives them: empty when the user cancelled,
    /// chose nothing, or no dialog could be shown. `done` may run before this returns.
    virtual void pickFolders(const QString &title, Done done) = 0;
};

/// The platform's dialog: the Shell's file-open dialog on Windows; elsewhere the desktop
/// portal's file chooser where the session runs one, else a folder chooser of our own.
[[nodiscard]] std::shared_ptr<FolderDialog> createFolderDialog();

} // namespace platform
