#include "models/upload_status.h"

#include <array>
#include <utility>

namespace {

// The stored texts: the only place where they are written.
constexpr std::array<std::pair<UploadStatus::Value, QStringView>, 11> kTexts{{
    {UploadStatus::Pending, u"pending"},
    {UploadStatus::Compressing, u"compressing"},
    {UploadStatus::UploadingThumb, u"uploading_thumb"},
    {UploadStatus::UploadingOriginal, u"uploading_original"},
    {UploadStatus::SavingDb, u"saving_db"},
    {UploadStatus::Processing, u"processing"},
    {UploadStatus::Completed, u"completed"},
    {UploadStatus::Duplicate, u"duplicate"},
    {UploadStatus::UploadFailed, u"upload_failed"},
    {UploadStatus::FaceFailed, u"face_failed"},
    {UploadStatus::Cancelled, u"cancelled"},
}};

} // namespace

UploadStatus UploadStatus::fromText(const QString &text)
{
    for (const auto &[value, stored] : kTexts) {
        if (text == stored)
            return value;
    }
    UploadStatus unknown(Unknown);
    unknown.m_unknownText = text;
    return unknown;
}

QString UploadStatus::text() const
{
    for (const auto &[value, stored] : kTexts) {
        if (value == m_value)
            return stored.toString();
    }
    return m_unknownText;
}

bool UploadStatus::isUploading() const
{
    switch (m_value) {
    case Compressing:
    case UploadingThumb:
    case UploadingOriginal:
    case SavingDb:
        return true;
    default:
        return false;
    }
}

bool UploadStatus::isInFlight() const
{
    return isUploading() || m_value == Processing;
}

bool UploadStatus::isTerminal() const
{
    return hasOutcome() || m_value == Cancelled;
}

bool UploadStatus::isInGroup() const
{
    return m_value == Completed || m_value == Duplicate;
}

bool UploadStatus::hasOutcome() const
{
    return isInGroup() || m_value == UploadFailed;
}

bool UploadStatus::isStored() const
{
    return !isInGroup() && m_value != Cancelled;
}
