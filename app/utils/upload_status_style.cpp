#include "utils/upload_status_style.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Style
{
    const char16_t *status;
    const char16_t *stepLabel;
    const char16_t *panelLabel;
    QRgb color;
    QRgb panelColor;
    const char16_t *icon;
};

constexpr QRgb kGrey = 0xFF6B7280;

constexpr Style kStyles[] = {
    {u"pending", u"Queued", u"Waiting", 0xFF4B5563, 0xFF6B7280, u"schedule"},
    {u"compressing", u"Compressing", u"Uploading...", 0xFFA855F7, 0xFF00D4FF, u"compress"},
    {u"uploading_thumb", u"↑ Thumbnail", u"Uploading...", 0xFF00D4FF, 0xFF00D4FF, u"cloud_upload"},
    {u"uploading_original", u"↑ Original", u"Uploading...", 0xFF00D4FF, 0xFF00D4FF,
     u"cloud_upload"},
    {u"saving_db", u"Saving DB", u"Uploading...", 0xFFFFBD2E, 0xFF00D4FF, u"save"},
    {u"processing", u"Face AI", u"Done", 0xFFA855F7, 0xFF00FF87, u"face"},
    {u"completed", u"Complete", u"Done", 0xFF00FF87, 0xFF00FF87, u"check_circle"},
    {u"duplicate", u"Duplicate", u"Already added", 0xFFFFBD2E, 0xFF6B7280, u"content_copy"},
    {u"upload_failed", u"Upload Failed", u"Failed", 0xFFFF5F57, 0xFFFF5F57, u"error"},
    {u"face_failed", u"Face AI Failed", u"Done", 0xFFFFBD2E, 0xFF00FF87, u"warning"},
    {u"cancelled", u"Cancelled", u"Cancelled", 0xFF6B7280, 0xFF4B5563, u"cancel"},
};

const Style *find(const QString &status)
{
    for (const auto &style : kStyles) {
        if (status == QStringView(style.status))
            return &style;
    }
    return nullptr;
}

} // namespace

QString UploadStatusStyle::stepLabel(const QString &status)
{
    const Style *style = find(status);
    return style ? QString::fromUtf16(style->stepLabel) : status;
}

QString UploadStatusStyle::panelLabel(const QString &status)
{
    const Style *style = find(status);
    return style ? QString::fromUtf16(style->panelLabel) : status;
}

QColor UploadStatusStyle::statusColor(const QString &status)
{
    const Style *style = find(status);
    return QColor::fromRgba(style ? style->color : kGrey);
}

QColor UploadStatusStyle::statusBgColor(const QString &status)
{
    QColor color = statusColor(status);
    color.setAlphaF(0.10F);
    return color;
}

QColor UploadStatusStyle::panelColor(const QString &status)
{
    const Style *style = find(status);
    return QColor::fromRgba(style ? style->panelColor : kGrey);
}

QString UploadStatusStyle::statusIcon(const QString &status)
{
    const Style *style = find(status);
    return style ? QString::fromUtf16(style->icon) : u"radio_button_unchecked"_s;
}

bool UploadStatusStyle::isUploading(const QString &status)
{
    return status == u"compressing"_s || status == u"uploading_thumb"_s ||
           status == u"uploading_original"_s || status == u"saving_db"_s;
}

bool UploadStatusStyle::isInProgress(const QString &status)
{
    return isUploading(status) || status == u"processing"_s;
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

QString UploadStatusStyle::counted(int n, const QString &noun)
{
    return QString::number(n) + u' ' + noun + (n == 1 ? QString() : u"s"_s);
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
