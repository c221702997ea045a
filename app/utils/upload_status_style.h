#pragma once

#include <QColor>
#include <QString>

/// How the two upload status views name and colour an item's status, and the texts they share.
/// Unknown statuses show their own text in grey.
class UploadStatusStyle final
{
public:
    UploadStatusStyle() = delete;

    /// The label of the pipeline screen ("Queued", "↑ Original", ...).
    [[nodiscard]] static QString stepLabel(const QString &status);
    /// The label of the floating panel ("Waiting", "Uploading...", ...).
    [[nodiscard]] static QString panelLabel(const QString &status);
    [[nodiscard]] static QColor statusColor(const QString &status);
    /// `statusColor` at 10 % opacity.
    [[nodiscard]] static QColor statusBgColor(const QString &status);
    [[nodiscard]] static QColor panelColor(const QString &status);
    /// A Material Icons ligature name for the status.
    [[nodiscard]] static QString statusIcon(const QString &status);

    /// "compressing", "uploading_thumb", "uploading_original" or "saving_db".
    [[nodiscard]] static bool isUploading(const QString &status);
    /// `isUploading` or "processing".
    [[nodiscard]] static bool isInProgress(const QString &status);

    /// The name after the last separator of the platform's paths, cut to its first 29
    /// characters and "..." when longer than 32.
    [[nodiscard]] static QString fileName(const QString &path);
    /// n + " " + noun, with an "s" unless n is 1.
    [[nodiscard]] static QString counted(int n, const QString &noun);
    /// The parts that are above zero, joined by " · ": n + " uploaded", " skipped", " failed".
    [[nodiscard]] static QString historySubtitle(int uploaded, int skipped, int failed);
};
