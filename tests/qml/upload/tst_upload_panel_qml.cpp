#include "quick_test_setup.h"

#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

/// Folders of photos on disk and drags of file URLs, as a file manager would send them.
class UploadPanelTestSupport final : public QObject
{
    Q_OBJECT

public:
    /// A new folder named `name` holding `photos` small files "photo_<n>.jpg", a text file and a
    /// sub-folder with one more photo (neither of which is taken).
    Q_INVOKABLE QString makeFolder(const QString &name, int photos)
    {
        // Buckets are named after the folder's last component, so each folder gets a parent of
        // its own.
        const QString folder = m_dir.filePath(QStringLiteral("%1/%2").arg(++m_folders).arg(name));
        QDir().mkpath(folder + QStringLiteral("/nested"));
        for (int i = 0; i < photos; ++i)
            write(QStringLiteral("%1/photo_%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        write(folder + QStringLiteral("/notes.txt"));
        write(folder + QStringLiteral("/nested/deep.jpg"));
        return folder;
    }
    Q_INVOKABLE QUrl fileUrl(const QString &path) const { return QUrl::fromLocalFile(path); }

    /// Drags `urls` onto the middle of `target` and drops them there. False when the drop was
    /// not accepted.
    Q_INVOKABLE bool dropUrls(QQuickItem *target, const QList<QUrl> &urls)
    {
        QQuickWindow *window = target ? target->window() : nullptr;
        if (!window)
            return false;
        const QPointF point =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        return drop.isAccepted();
    }
    /// Drags `urls` over `target` without dropping, then leaves.
    Q_INVOKABLE void hoverUrls(QQuickItem *target, const QList<QUrl> &urls, bool leave)
    {
        QQuickWindow *window = target->window();
        const QPointF point =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        m_hoverMime.setUrls(urls);
        if (leave) {
            QDragLeaveEvent left;
            QCoreApplication::sendEvent(window, &left);
            return;
        }
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &m_hoverMime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
    }

private:
    void write(const QString &path)
    {
        if (m_photo.isEmpty()) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QBuffer buffer(&m_photo);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG");
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(m_photo);
    }

    QByteArray m_photo;

    QTemporaryDir m_dir;
    QMimeData m_hoverMime;
    int m_folders = 0;
};

class Setup final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { testing::prepareQuickTestApplication(m_dataDir.path()); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testing::prepareQuickTestEngine(engine, QStringLiteral("PanelTest"), &m_support);
    }

private:
    QTemporaryDir m_dataDir;
    UploadPanelTestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(upload_panel, Setup)

#include "tst_upload_panel_qml.moc"
