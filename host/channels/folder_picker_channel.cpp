#include "channels/folder_picker_channel.h"

#include "platform/folder_dialog.h"

#include <channels/messenger.h>

#include <QVariantList>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

QString FolderPickerChannel::titleFrom(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return kDefaultTitle;
    const QVariant title = arguments.toMap().value(u"dialogTitle"_s);
    return title.typeId() == QMetaType::QString ? title.toString() : kDefaultTitle;
}

void FolderPickerChannel::registerOn(channels::Messenger &messenger,
                                     std::shared_ptr<platform::FolderDialog> dialog)
{
    messenger.setHandler(kName, [dialog = std::move(dialog)](const channels::MethodCall &call,
                                                             const channels::MethodResult &result) {
        if (call.method != u"pickMultipleDirectories") {
            result.notImplemented();
            return;
        }
        dialog->pickFolders(titleFrom(call.arguments), [result](const QStringList &folders) {
            QVariantList paths;
            paths.reserve(folders.size());
            for (const QString &folder : folders)
                paths.append(folder);
            result.success(paths);
        });
    });
}
