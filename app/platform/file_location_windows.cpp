#include "platform/file_location.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace platform {

void FileLocation::reveal(const QString &path, QObject *context, Done done) const
{
    Q_UNUSED(context);
    if (!QFileInfo::exists(path)) {
        done(openFolderOf(m_openUrl, path));
        return;
    }
    // Explorer's exit code says nothing about success; that it started is all there is to know.
    done(QProcess::startDetached(u"explorer.exe"_s,
                                 {u"/select,"_s, QDir::toNativeSeparators(path)}));
}

} // namespace platform
