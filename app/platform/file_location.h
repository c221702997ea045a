#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace platform {

/// Shows a file in the system's file manager: selected where the platform can (Explorer on
/// Windows, the desktop's file manager over D-Bus elsewhere), else its folder opened. Paths go
/// to the file manager as arguments, never through a shell.
class FileLocation final
{
public:
    /// Opens a folder's address with the desktop's handler; true when it was handed over.
    using OpenUrl = std::function<bool(const QUrl &)>;
    using Done = std::function<void(bool shown)>;

    /// `openUrl` defaults to QDesktopServices::openUrl.
    explicit FileLocation(OpenUrl openUrl = {});

    /// Shows `path`; a missing file shows its parent folder. `done` runs once on the calling
    /// thread, unless `context` is destroyed first.
    void reveal(const QString &path, QObject *context, Done done) const;

private:
    [[nodiscard]] static bool openFolderOf(const OpenUrl &openUrl, const QString &path);

    OpenUrl m_openUrl;
};

} // namespace platform
