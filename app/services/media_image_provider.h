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

    /// The picture network access and this provider, on `engine` before it loads anything.
    static void install(QQmlEngine *engine);
    /// The image source that loads `url` through this provider; "" for "".
    [[nodiscard]] static QString sourceFor(const QString &url);

    /// Decodes upright, shrunk (never enlarged) to the smallest size that still covers
    /// `requested` (a zero side is free); the full size when `requested` is empty. A null image
    /// with the reason in `error` when it does not decode.
    [[nodiscard]] static QImage decode(const QByteArray &bytes, QSize requested, QString *error);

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

    Q_INVOKABLE QString source(const QString &url) const;

private:
    using QObject::QObject;
};
