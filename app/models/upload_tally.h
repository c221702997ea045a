#pragma once

#include "models/upload_item_model.h"

#include <QList>
#include <QString>

/// The upload engine's items counted by where they are: the one count that the status panel,
/// the pipeline screen and the dashboard's cards all read.
struct UploadTally
{
    int total = 0;
    int pending = 0;    ///< waiting to run
    int uploading = 0;  ///< compressing, sending or registering
    int processing = 0; ///< on the service after registration
    int completed = 0;
    int duplicates = 0;
    int failed = 0; ///< upload failures
    int faceFailed = 0;
    int cancelled = 0;
    /// The group of the oldest item that has not ended; empty when every item has.
    QString activeGroupId;

    /// `items` oldest first, as the engine lists them.
    [[nodiscard]] static UploadTally of(const QList<UploadItemModel> &items);

    /// In progress anywhere.
    [[nodiscard]] int inFlight() const { return uploading + processing; }
    /// In the group: completed or duplicates.
    [[nodiscard]] int done() const { return completed + duplicates; }
    /// Not yet in the group.
    [[nodiscard]] int remaining() const { return total - done(); }
    /// Upload and processing failures together.
    [[nodiscard]] int failures() const { return failed + faceFailed; }
    /// Ended: completed, duplicate, failed or cancelled (`UploadStatus::isTerminal`).
    [[nodiscard]] int ended() const { return done() + failed + cancelled; }
    /// There are items and every one has ended.
    [[nodiscard]] bool finished() const { return total > 0 && ended() == total; }
    /// The share of the items in the group; 0 without items.
    [[nodiscard]] double progress() const { return total == 0 ? 0.0 : double(done()) / total; }

    bool operator==(const UploadTally &) const = default;
};
