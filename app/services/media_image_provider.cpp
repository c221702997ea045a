#include "services/media_image_provider.h"

#include "services/image_cache.h"
#include "services/media_network.h"
#include "utils/helpers.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkReply>
#include <QPainter>
#include <QThreadPool>
#include <QThreadStorage>

#include <atomic>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcMediaCache)

using namespace Qt::Literals::StringLiterals;

namespace {

/// Downloads stay on the loading thread that asked; each such thread gets one manager, which
/// goes with the thread.
MediaNetworkAccessManager *threadManager()
{
    static QThreadStorage<MediaNetworkAccessManager *> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new MediaNetworkAccessManager);
    return managers.localData();
}

// Base64url never uses '.', so the options can follow the address after one.
constexpr QChar kOptionSeparator = u'.';
constexpr QChar kRadiusOption = u'r';
constexpr QChar kContainOption = u'c';

QString memoryKey(const QUrl &url, QSize size, qreal radius, MediaImageProvider::Fit fit)
{
    QString key = Helpers::getCacheKey(url.toString()) + u'#' + QString::number(size.width()) +
                  u'x' + QString::number(size.height()) + kRadiusOption + QString::number(radius);
    if (fit == MediaImageProvider::Fit::Contain)
        key += kContainOption;
    return key;
}

class MediaImageResponse final : public QQuickImageResponse
{
public:
    MediaImageResponse(const QUrl &url, QSize requested, qreal radius, MediaImageProvider::Fit fit)
        : m_shared(std::make_shared<Shared>())
        , m_requested(requested)
        , m_radius(radius)
        , m_fit(fit)
        , m_key(memoryKey(url, requested, radius, fit))
    {
        m_shared->response = this;
        if (const QImage image = ImageCache::instance().find(m_key); !image.isNull()) {
            m_image = image;
            QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
            return;
        }
        QNetworkReply *reply = threadManager()->get(QNetworkRequest(url));
        reply->setParent(this);
        m_reply = reply;
        connect(reply, &QNetworkReply::finished, this, [this, reply] { downloaded(reply); });
    }

    /// Qt no longer wants the picture (a page or tile passed by before it came): its download
    /// stops, and so does its decode if that has not begun. finished() still follows, as Qt
    /// requires of a cancelled response.
    void cancel() override
    {
        m_shared->cancelled.store(true);
        if (m_reply)
            m_reply->abort(); // finishes the reply: downloaded() reports it
    }

    ~MediaImageResponse() override
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->response = nullptr;
    }

    [[nodiscard]] QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    [[nodiscard]] QString errorString() const override { return m_error; }

private:
    /// The response may go while a worker decodes; the worker delivers only to a live one.
    struct Shared
    {
        QMutex mutex;
        MediaImageResponse *response = nullptr;
        std::atomic_bool cancelled = false;
    };

    void downloaded(QNetworkReply *reply)
    {
        reply->deleteLater();
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError || m_shared->cancelled) {
            m_error = reply->errorString();
            Q_EMIT finished();
            return;
        }
        QThreadPool::globalInstance()->start([shared = m_shared, bytes = reply->readAll(),
                                              requested = m_requested, radius = m_radius,
                                              fit = m_fit, key = m_key] {
            QString error;
            QImage image;
            if (shared->cancelled)
                error = u"Cancelled"_s;
            else
                image = MediaImageProvider::decode(bytes, requested, &error, fit);
            if (!image.isNull() && radius > 0)
                image = MediaImageProvider::roundedCrop(image, requested, radius);
            if (!image.isNull())
                ImageCache::instance().insert(key, image);
            QMutexLocker lock(&shared->mutex);
            if (!shared->response)
                return;
            shared->response->m_image = image;
            shared->response->m_error = error;
            Q_EMIT shared->response->finished();
        });
    }

    std::shared_ptr<Shared> m_shared;
    QNetworkReply *m_reply = nullptr;
    QSize m_requested;
    qreal m_radius = 0;
    MediaImageProvider::Fit m_fit = MediaImageProvider::Fit::Cover;
    QString m_key;
    QImage m_image;
    QString m_error;
};

} // namespace

void MediaImageProvider::install(QQmlEngine *engine)
{
#ifdef __GLIBC__
    // A decoded page is megabytes. glibc raises its mmap threshold to the size of each mapped
    // block freed, so after the first eviction every later picture lands in the decoding
    // threads' heaps, which keep the freed pages resident: paging the viewer held well over
    // 100 MiB more than the pictures alive. A fixed threshold maps them and unmaps on free.
    mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
#endif
    engine->setNetworkAccessManagerFactory(new MediaNetworkAccessManagerFactory);
    engine->addImageProvider(QLatin1String(kProviderId), new MediaImageProvider);
}

QString MediaImageProvider::sourceFor(const QString &url, qreal cornerRadius, Fit fit)
{
    if (url.isEmpty())
        return {};
    // Base64url keeps the address's own "?" and "%" out of the image source's parsing.
    QString source = u"image://"_s + QLatin1String(kProviderId) + u'/' +
                     QString::fromLatin1(url.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                               QByteArray::OmitTrailingEquals));
    if (cornerRadius > 0)
        source += QString(kOptionSeparator) + kRadiusOption + QString::number(cornerRadius);
    else if (fit == Fit::Contain)
        source += QString(kOptionSeparator) + kContainOption;
    return source;
}

QImage MediaImageProvider::decode(const QByteArray &bytes, QSize requested, QString *error, Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // A few bytes can declare a picture of gigabytes: the header decides before any decoding.
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide ||
        qint64(size.width()) * size.height() > kMaxPixels) {
        if (error)
            *error = size.isValid()
                         ? u"Picture refused: %1 x %2 pixels"_s.arg(size.width()).arg(size.height())
                         : u"Picture refused: no size in its header"_s;
        return {};
    }
    if (requested.width() > 0 || requested.height() > 0) {
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        if (turned)
            size.transpose();
        const double scaleX = requested.width() > 0 ? double(requested.width()) / size.width() : 0;
        const double scaleY =
            requested.height() > 0 ? double(requested.height()) / size.height() : 0;
        // A free side scales 0, so it never decides; with both sides given, a contained
        // picture takes the smaller scale, a covering one the larger.
        const bool bothSides = scaleX > 0 && scaleY > 0;
        const double scale =
            fit == Fit::Contain && bothSides ? qMin(scaleX, scaleY) : qMax(scaleX, scaleY);
        if (scale < 1.0) {
            QSize scaled(qMax(1, qRound(size.width() * scale)),
                         qMax(1, qRound(size.height() * scale)));
            if (turned)
                scaled.transpose(); // the reader scales before it turns
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage MediaImageProvider::roundedCrop(const QImage &image, QSize box, qreal radius)
{
    if (image.isNull() || box.width() <= 0 || box.height() <= 0)
        return image;
    // A picture smaller than the box is never enlarged: crop it to the box's aspect instead.
    const bool covers = image.width() >= box.width() && image.height() >= box.height();
    const QSize target = covers ? box : box.scaled(image.size(), Qt::KeepAspectRatio);
    const qreal scaledRadius = radius * qreal(target.width()) / box.width();
    QRect crop(QPoint(), target);
    crop.moveCenter(image.rect().center());

    QImage rounded(target, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(image.copy(crop)));
    painter.drawRoundedRect(QRectF(QPointF(), QSizeF(target)), scaledRadius, scaledRadius);
    painter.end();
    return rounded;
}

QQuickImageResponse *MediaImageProvider::requestImageResponse(const QString &id,
                                                              const QSize &requestedSize)
{
    const QStringView whole(id);
    const qsizetype separator = whole.indexOf(kOptionSeparator);
    const QStringView address = whole.left(separator);
    const QStringView options = separator < 0 ? QStringView() : whole.mid(separator + 1);
    const qreal radius =
        options.startsWith(kRadiusOption) ? qMax(0.0, options.mid(1).toDouble()) : 0.0;
    const Fit fit = options == QStringView(&kContainOption, 1) ? Fit::Contain : Fit::Cover;
    const QByteArray decoded = QByteArray::fromBase64(
        address.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return new MediaImageResponse(QUrl(QString::fromUtf8(decoded)), requestedSize, radius, fit);
}

MediaImagesQml *MediaImagesQml::create(QQmlEngine *, QJSEngine *)
{
    return new MediaImagesQml;
}

QString MediaImagesQml::source(const QString &url, qreal cornerRadius, bool contain) const
{
    return MediaImageProvider::sourceFor(url, cornerRadius,
                                         contain ? MediaImageProvider::Fit::Contain
                                                 : MediaImageProvider::Fit::Cover);
}
