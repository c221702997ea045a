#include "utils/private_folder.h"

#include <QDir>
#include <QFile>

bool PrivateFolder::make(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // Only the folder itself: its parents (the user's data or cache folder) are not ours.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}
