#include "platform/file_location.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace platform {

FileLocation::FileLocation(OpenUrl openUrl)
    : m_openUrl(openUrl ? std::move(openUrl)
                        : [](const QUrl &url) { return QDesktopServices::openUrl(url); })
{}

bool FileLocation::openFolderOf(const OpenUrl &openUrl, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return QFileInfo(folder).isDir() && openUrl(QUrl::fromLocalFile(folder));
}

} // namespace platform
