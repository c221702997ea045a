#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

/// Picking photos and folders from the local disk, and listing a folder's photos. Stateless.
class CameraService final
{
public:
    CameraService() = delete;

    /// The photo extensions the pickers and the folder scan accept, lower-case with the dot.
    [[nodiscard]] static const QStringList &imageExtensions();
    /// True when the text from the last "." of `fileName` on, lower-cased, is a photo extension.
    [[nodiscard]] static bool hasImageExtension(const QString &fileName);

    /// Several photos from the system's file dialog; empty when cancelled.
    [[nodiscard]] static QCoro::Task<QStringList> pickMultipleImages();
    /// One folder from the system's folder dialog titled "Select a folder".
    [[nodiscard]] static QCoro::Task<std::optional<QString>> pickSingleFolder();
    /// Several folders from the host's native picker; without one (or when it fails), one folder
    /// at a time until the user cancels.
    [[nodiscard]] static QCoro::Task<QStringList> pickMultipleFolders();
    /// One photo, titled "Select a profile photo".
    [[nodiscard]] static QCoro::Task<std::optional<QString>> pickAvatar();
    /// One photo, titled "Select a photo".
    [[nodiscard]] static QCoro::Task<std::optional<QString>> pickSingleImageFromCamera();

    /// The photos directly inside `folder` (sub-folders are not entered, links not followed,
    /// hidden and system files left out), sorted; listed on a background worker.
    [[nodiscard]] static QCoro::Task<QStringList> scanFolderForImages(QString folder);
    /// The listing itself, on the calling thread. Empty for a missing or unreadable folder; when
    /// listing fails part-way, what was kept so far, unsorted.
    [[nodiscard]] static QStringList scanFolder(const QString &folder);

private:
    [[nodiscard]] static QCoro::Task<QStringList> pickMultipleFoldersFallback();
};
