#pragma once

#include "platform/folder_dialog.h"

namespace platform {

/// The desktop portal's file chooser (org.freedesktop.portal.FileChooser) in folder mode with
/// multiple selection. Where the session bus or the portal is missing, or the portal refuses the
/// call, `fallback` is shown instead.
class PortalFolderDialog final : public FolderDialog
{
public:
    explicit PortalFolderDialog(std::shared_ptr<FolderDialog> fallback);

    void pickFolders(const QString &title, Done done) override;

private:
    std::shared_ptr<FolderDialog> m_fallback;
    int m_nextToken = 0;
};

} // namespace platform
