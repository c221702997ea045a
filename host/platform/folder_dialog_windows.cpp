// Windows: the Shell's multi-folder dialog behind the platform's folder dialog interface.
#include "platform/folder_dialog.h"

#include "platform/windows/win32_platform.h"

namespace platform {

namespace {

class ShellFolderDialog final : public FolderDialog
{
public:
    void pickFolders(const QString &title, Done done) override
    {
        QStringList folders;
        for (const std::string &path : win32::PickFolders(title.toStdWString()))
            folders.append(QString::fromStdString(path));
        done(folders);
    }
};

} // namespace

std::shared_ptr<FolderDialog> createFolderDialog()
{
    return std::make_shared<ShellFolderDialog>();
}

} // namespace platform
