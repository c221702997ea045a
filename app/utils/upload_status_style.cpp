#include "utils/upload_status_style.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Style
{
    UploadStatus::Value status;
    const char16_t *stepLabel;
    const char16_t *panelLabel;
    QRgb color;
    QRgb panelColor;
    const char16_t *icon;
};

constexpr QRgb kGrey = 0xFF6B7280;

using S = UploadStatus;
constexpr Style kStyles[] = {
    {S::Pending, u"Queued", u"Waiting", 0xFF4B5563, 0xFF6B7280, u"schedule"},
    {S::Compressing, u"Compressing", u"Uploading...", 0xFFA855F7, 0xFF00D4FF, u"compress"},
    {S::UploadingThumb, u"↑ Thumbnail", u"Uploading...", 0xFF00D4FF, 0xFF00D4FF, u"cloud_upload"},
    {S::UploadingOriginal, u"↑ Original", u"Uploading...", 0xFF00D4FF, 0xFF00D4FF, u"cloud_upload"},
    {S::SavingDb, u"Saving DB", u"Uploading...", 0xFFFFBD2E, 0xFF00D4FF, u"save"},
    {S::Processing, u"Face AI", u"Done", 0xFFA855F7, 0xFF00FF87, u"face"},
    {S::Completed, u"Complete", u"Done", 0xFF00FF87, 0xFF00FF87, u"check_circle"},
    {S::Duplicate, u"Duplicate", u"Already added", 0xFFFFBD2E, 0xFF6B7280, u"content_copy"},
    {S::UploadFailed, u"Upload Failed", u"Failed", 0xFFFF5F57, 0xFFFF5F57, u"error"},
    {S::FaceFailed, u"Face AI Failed", u"Done", 0xFFFFBD2E, 0xFF00FF87, u"warning"},
    {S::Cancelled, u"Cancelled", u"Cancelled", 0xFF6B7280, 0xFF4B5563, u"cancel"},
};

const Style *find(UploadStatus status)
{
    for (const auto &style : kStyles) {
        if (status == style.status)
            return &style;
    }
    return nullptr;
}

} // namespace

QString UploadStatusStyle::stepLabel(UploadStatus status)
{
    const Style *style = find(status);
    return style ? QString::fromUtf16(style->stepLabel) : status.text();
}

QString UploadStatusStyle::panelLabel(UploadStatus status)
{
    const Style *style = find(status);
    return style ? QString::fromUtf16(style->panelLabel) : status.text();
}

QColor UploadStatusStyle::statusColor(UploadStatus status)
{
    const Style *style = find(status);
    return QColor::fromRgba(style ? style->color : kGrey);
}

QColor UploadStatusStyle::statusBgColor(UploadStatus status)
{
    QColor color = statusColor(status);
    color.setAlphaF(0.10F);
    return color;
}

QColor UploadStatusStyle::panelColor(UploadStatus status)
{
    const Style *style = find(status);
    return QColor::fromRgba(style ? style->panelColor : kGrey);
}

QString UploadStatusStyle::statusIcon(UploadStatus status)
{
    const Style *style = find(status);
    return style ? QString::fromUtf16(style->icon) : u"radio_button_unchecked"_s;
}

QString UploadStatusStyle::fileName(const QString &path)
{
#ifdef Q_OS_WIN
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
#else
    const qsizetype cut = path.lastIndexOf(u'/');
#endif
    const QString name = path.mid(cut + 1);
    return name.size() > 32 ? name.left(29) + u"..."_s : name;
}

QString UploadStatusStyle::historySubtitle(int uploaded, int skipped, int failed)
{
    QStringList parts;
    if (uploaded > 0)
        parts << QString::number(uploaded) + u" uploaded"_s;
    if (skipped > 0)
        parts << QString::number(skipped) + u" skipped"_s;
    if (failed > 0)
        parts << QString::number(failed) + u" failed"_s;
    return parts.join(u" · "_s);
}
