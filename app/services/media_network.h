#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlNetworkAccessManagerFactory>

/// What one download of a picture ended with, shared by every request that waited for it.
struct MediaResult
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    int status = 0;
    QByteArray data;
};

/// A reply served from the picture cache or from a download that another request started.
class MediaReply : public QNetworkReply
{
    Q_OBJECT

public:
    MediaReply(const QNetworkRequest &request, const QString &key, QObject *parent = nullptr);
    ~MediaReply() override;

    /// Once; later calls (after an abort) do nothing.
    void complete(const MediaResult &result);

    void abort() override;
    [[nodiscard]] qint64 bytesAvailable() const override;
    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    QString m_key;
    QByteArray m_data;
    qint64 m_offset = 0;
};

/// The network access of every picture: GET requests are answered from the disk cache by their
/// cache key (the address without its signature query), service media requests carry the media
/// header, and concurrent requests for one key share one download, across all managers and
/// threads.
class MediaNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    /// A larger answer is no picture of ours: it is dropped (with the broken-picture box) before
    /// it fills memory.
    static constexpr qint64 kMaxPictureBytes = 30 * 1024 * 1024;

    explicit MediaNetworkAccessManager(QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    void startDownload(const QString &key, const QNetworkRequest &request, quint64 generation);
};

/// Installed on the QML engine, which calls it once per loading thread.
class MediaNetworkAccessManagerFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager *create(QObject *parent) override;
};
