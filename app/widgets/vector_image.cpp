#include "widgets/vector_image.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QQmlFile>
#include <QSvgRenderer>

Q_DECLARE_LOGGING_CATEGORY(lcTheme)

VectorImage::VectorImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{}

void VectorImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    update();
    Q_EMIT sourceChanged();
}

void VectorImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    setTextureSize(newGeometry.size().toSize() * kSupersample);
    update();
}

void VectorImage::paint(QPainter *painter)
{
    const QString path = QQmlFile::urlToLocalFileOrQrc(m_source);
    if (path.isEmpty())
        return;
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qCWarning(lcTheme).noquote() << "[Theme] image could not be drawn:" << path;
        return;
    }
    renderer.render(painter, QRectF(0, 0, width(), height()));
}
