#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

/// Where one photo is on its way into a group. The queue stores it as text; `fromText` and
/// `text` are the only translation. A text this build does not know (a newer build's, say) is
/// kept as it was: it is written back unchanged and shown as it is.
class UploadStatus final
{
    Q_GADGET

public:
    enum Value
    {
        Pending,           ///< waiting in the ready or the delayed queue
        Compressing,       ///< hashing, presigning, compressing
        UploadingThumb,    ///< sending the thumbnail
        UploadingOriginal, ///< sending the original
        SavingDb,          ///< registering the photo with the service
        Processing,        ///< on the service after registration; never set here
        Completed,
        Duplicate,    ///< the content was in the group already
        UploadFailed, ///< stopped for good; the item says why
        FaceFailed,   ///< the service's processing failed; never set here
        Cancelled,    ///< the user cancelled it
        Unknown,      ///< a stored text this build does not know
    };
    Q_ENUM(Value)

    // Implicit, so that `item.status = UploadStatus::Completed` and comparisons read plainly.
    UploadStatus(Value value = Pending) // NOLINT(google-explicit-constructor)
        : m_value(value)
    {}

    /// The status a stored text names; any other text is `Unknown` and keeps the text.
    [[nodiscard]] static UploadStatus fromText(const QString &text);
    /// The stored text.
    [[nodiscard]] QString text() const;
    [[nodiscard]] Value value() const { return m_value; }

    /// The engine is working on it: compressing, sending or registering.
    [[nodiscard]] bool isUploading() const;
    /// In progress anywhere: `isUploading`, or processing on the service.
    [[nodiscard]] bool isInFlight() const;
    /// Nothing more happens to it unless the user acts: completed, a duplicate, failed or
    /// cancelled.
    [[nodiscard]] bool isTerminal() const;
    /// The photo is in the group: completed or a duplicate.
    [[nodiscard]] bool isInGroup() const;
    /// The run reached an outcome: completed, a duplicate or failed. Unlike `isTerminal`, a
    /// cancelled item has none: the user stopped it.
    [[nodiscard]] bool hasOutcome() const;
    /// Kept in the stored queue: everything the user may still want to run, which is every
    /// status but completed, duplicate and cancelled.
    [[nodiscard]] bool isStored() const;

    bool operator==(const UploadStatus &) const = default;

private:
    Value m_value;
    QString m_unknownText; ///< only for Unknown
};

Q_DECLARE_METATYPE(UploadStatus)
