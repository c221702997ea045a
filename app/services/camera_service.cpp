#include "services/camera_service.h"

#include "main/app_runtime.h"

#include <channels/exceptions.h>
#include <channels/method_channel.h>

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QtConcurrent>

#include <filesystem>
#include <memory>
#include <system_error>

Q_LOGGING_CATEGORY(lcCamera, "lumivast.camera")

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kSelectFolder = u"Select a folder"_s;

std::filesystem::path toFsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString fromFsPath(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

/// Waits for a Qt Quick dialog to be accepted or rejected.
class DialogWaiter final : public QObject
{
    Q_OBJECT

public:
    explicit DialogWaiter(QObject *dialog)
        : m_dialog(dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
    }

Q_SIGNALS:
    void finished(const QList<QUrl> &chosen);

private Q_SLOTS:
    void onAccepted()
    {
        QList<QUrl> chosen = m_dialog->property("selectedFiles").value<QList<QUrl>>();
        const QUrl folder = m_dialog->property("selectedFolder").toUrl();
        if (chosen.isEmpty() && folder.isValid())
            chosen.append(folder);
        Q_EMIT finished(chosen);
    }
    void onRejected() { Q_EMIT finished({}); }

private:
    QObject *m_dialog;
};

QString nameFilter()
{
    QStringList patterns;
    for (const QString &extension : CameraService::imageExtensions())
        patterns.append(u'*' + extension);
    return u"Images (%1)"_s.arg(patterns.join(u' '));
}

enum class DialogKind
{
    OneFile,
    Files,
    Folder,
};

QByteArray dialogSource(DialogKind kind)
{
    switch (kind) {
    case DialogKind::OneFile:
        return "import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFile }\n";
    case DialogKind::Files:
        return "import QtQuick.Dialogs\nFileDialog { fileMode: FileDialog.OpenFiles }\n";
    case DialogKind::Folder:
        break;
    }
    return "import QtQuick.Dialogs\nFolderDialog {}\n";
}

// The system's file or folder dialog of Qt Quick Dialogs, over the main window. Only chosen
// entries with a local path are answered.
QCoro::Task<QStringList> showDialog(DialogKind kind, QString title)
{
    QQmlEngine *engine = AppRuntime::engine();
    if (!engine)
        co_return QStringList();
    QQmlComponent component(engine);
    component.setData(dialogSource(kind), QUrl());
    QVariantMap properties{{u"title"_s, title}};
    if (kind != DialogKind::Folder)
        properties.insert(u"nameFilters"_s, QStringList{nameFilter()});
    if (QQuickWindow *window = AppRuntime::window())
        properties.insert(u"parentWindow"_s, QVariant::fromValue<QWindow *>(window));
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties));
    if (!dialog) {
        qCWarning(lcCamera).noquote() << u"[Camera] dialog failed:"_s << component.errorString();
        co_return QStringList();
    }
    DialogWaiter waiter(dialog.get());
    QMetaObject::invokeMethod(dialog.get(), "open");
    const auto chosen = co_await qCoro(&waiter, &DialogWaiter::finished);
    QStringList paths;
    for (const QUrl &url : chosen)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    co_return paths;
}

QCoro::Task<std::optional<QString>> pickOne(DialogKind kind, QString title)
{
    auto dialog = showDialog(kind, std::move(title));
    const QStringList paths = co_await std::move(dialog);
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths.first();
}

} // namespace

const QStringList &CameraService::imageExtensions()
{
    static const QStringList extensions{u".jpg"_s,  u".jpeg"_s, u".png"_s, u".webp"_s,
                                        u".heic"_s, u".heif"_s, u".bmp"_s, u".gif"_s};
    return extensions;
}

bool CameraService::hasImageExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && imageExtensions().contains(fileName.mid(dot).toLower());
}

QCoro::Task<QStringList> CameraService::pickMultipleImages()
{
    auto dialog = showDialog(DialogKind::Files, u"Select photos to upload"_s);
    co_return co_await std::move(dialog);
}

QCoro::Task<std::optional<QString>> CameraService::pickSingleFolder()
{
    auto dialog = pickOne(DialogKind::Folder, kSelectFolder);
    co_return co_await std::move(dialog);
}

QCoro::Task<QStringList> CameraService::pickMultipleFolders()
{
    channels::Messenger *messenger = AppRuntime::messenger();
    if (messenger) {
        try {
            const channels::MethodChannel channel(u"com.lumivast/folder_picker"_s, messenger);
            auto call = channel.invokeMethod(u"pickMultipleDirectories"_s,
                                             QVariantMap{{u"dialogTitle"_s, u"Select folders"_s}});
            const QVariant answer = co_await std::move(call);
            co_return answer.toStringList();
        } catch (const channels::MissingPluginException &) {
            qCDebug(lcCamera).noquote() << u"[Camera] no native folder picker"_s;
        } catch (const channels::PlatformException &error) {
            qCDebug(lcCamera).noquote()
                << u"[Camera] native folder picker failed:"_s << error.code();
        }
    }
    auto fallback = pickMultipleFoldersFallback();
    co_return co_await std::move(fallback);
}

QCoro::Task<QStringList> CameraService::pickMultipleFoldersFallback()
{
    QStringList folders;
    while (true) {
        auto dialog = pickOne(DialogKind::Folder,
                              folders.isEmpty() ? kSelectFolder
                                                : u"Select another folder (Cancel to finish)"_s);
        const std::optional<QString> folder = co_await std::move(dialog);
        if (!folder)
            co_return folders;
        if (!folders.contains(*folder))
            folders.append(*folder);
    }
}

QCoro::Task<std::optional<QString>> CameraService::pickAvatar()
{
    auto dialog = pickOne(DialogKind::OneFile, u"Select a profile photo"_s);
    co_return co_await std::move(dialog);
}

QCoro::Task<std::optional<QString>> CameraService::pickSingleImageFromCamera()
{
    auto dialog = pickOne(DialogKind::OneFile, u"Select a photo"_s);
    co_return co_await std::move(dialog);
}

QCoro::Task<QStringList> CameraService::scanFolderForImages(QString folder)
{
    auto scan = QtConcurrent::run([folder] { return scanFolder(folder); });
    co_return co_await std::move(scan);
}

QStringList CameraService::scanFolder(const QString &folder)
{
    QStringList kept;
    std::error_code error;
    std::filesystem::directory_iterator entries(toFsPath(folder), error);
    if (error)
        return kept; // missing or unreadable: nothing to show
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        if (error)
            return kept; // part-way failure: what was found so far, unsorted
        // symlink_status: a link is never followed, not even to a photo.
        std::error_code statusError;
        if (!std::filesystem::is_regular_file(entries->symlink_status(statusError)))
            continue;
        const QString path = fromFsPath(entries->path());
        QString name = path;
        name.replace(u'\\', u'/');
        name = name.mid(name.lastIndexOf(u'/') + 1);
        const QString lower = name.toLower();
        if (name.startsWith(u'.') || lower == u"thumbs.db" || lower == u"desktop.ini")
            continue;
        if (hasImageExtension(name))
            kept.append(path);
    }
    if (error)
        return kept;
    kept.sort();
    return kept;
}

#include "camera_service.moc"
