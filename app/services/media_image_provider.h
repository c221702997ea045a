#pragma once

#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>

/// Service pictures for Image items: "image://media/<address>" loads the address through the
/// picture network access (disk cache, media header, one download per key), decodes it on a
/// worker at the requested `sourceSize` and keeps the result in `ImageCache`.
class MediaImageProvider final : public QQuickAsyncImageProvider
{
public:
    static constexpr auto kProviderId = "media";
    /// Allocations from this size up are mapped on their own and returned whole when freed.
    static constexpr int kMmapThresholdBytes = 512 * 1024;

    /// The picture network access and this provider, on `engine` before it loads anything.
    static void install(QQmlEngine *engine);
    /// How a decoded picture relates to the requested box.
    enum class Fit
    {
        Cover,   ///< the smallest size that still covers the box (a cropped tile)
        Contain, ///< the largest size that fits inside the box (a whole photo)
    };

    /// The image source that loads `url` through this provider; "" for "". With a
    /// `cornerRadius` (device pixels) the picture comes cropped to the requested box with its
    /// corners cut round and transparent, so a tile needs no mask layer of its own; the radius
    /// implies `Fit::Cover`.
    [[nodiscard]] static QString sourceFor(const QString &url, qreal cornerRadius = 0,
                                           Fit fit = Fit::Cover);

    /// The largest picture decoded, checked from its header: a side, and the whole.
    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = 100'000'000;

    /// Decodes upright, shrunk (never enlarged) to cover `requested` or fit inside it, as `fit`
    /// says (a zero side is free); the full size when `requested` is empty. A null image with
    /// the reason in `error` when it does not decode, or when its header names no size or one
    /// beyond `kMaxSide` or `kMaxPixels`.
    [[nodiscard]] static QImage decode(const QByteArray &bytes, QSize requested, QString *error,
                                       Fit fit = Fit::Cover);
    /// The centre of `image` at the aspect of `box` (at `box`'s size when it is that large),
    /// with round transparent corners of `radius` (scaled with the crop when smaller).
    [[nodiscard]] static QImage roundedCrop(const QImage &image, QSize box, qreal radius);

    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;
};

/// `MediaImageProvider::sourceFor` for screens, as the QML singleton `MediaImages`.
class MediaImagesQml final : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MediaImages)
    QML_SINGLETON

public:
    static MediaImagesQml *create(QQmlEngine *, QJSEngine *);

    /// `contain`: the picture is shown whole (fitted), so it decodes no larger than the box.
    Q_INVOKABLE QString source(const QString &url, qreal cornerRadius = 0,
                               bool contain = false) const;

private:
    using QObject::QObject;
};
