#pragma once

#include "models/upload_status.h"

#include <QColor>
#include <QString>

/// How the two upload status views name and colour an item's status, and the texts they share.
/// Unknown statuses show their own stored text in grey.
class UploadStatusStyle final
{
public:
    UploadStatusStyle() = delete;

    /// The label of the pipeline screen ("Queued", "↑ Original", ...).
    [[nodiscard]] static QString stepLabel(UploadStatus status);
    /// The label of the floating panel ("Waiting", "Uploading...", ...).
    [[nodiscard]] static QString panelLabel(UploadStatus status);
    [[nodiscard]] static QColor statusColor(UploadStatus status);
    /// `statusColor` at 10 % opacity.
    [[nodiscard]] static QColor statusBgColor(UploadStatus status);
    [[nodiscard]] static QColor panelColor(UploadStatus status);
    /// A Material Icons ligature name for the status.
    [[nodiscard]] static QString statusIcon(UploadStatus status);

    /// The name after the last separator of the platform's paths, cut to its first 29
    /// characters and "..." when longer than 32.
    [[nodiscard]] static QString fileName(const QString &path);
    /// The parts that are above zero, joined by " · ": n + " uploaded", " skipped", " failed".
    [[nodiscard]] static QString historySubtitle(int uploaded, int skipped, int failed);
};
