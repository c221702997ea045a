#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>

/// One line of text painted with a horizontal gradient from `startColor` at its left edge to
/// `endColor` at its right, as one texture. GradientText draws the same with Qt5Compat's
/// LinearGradient, which needs its plugin, two offscreen passes and shader pipelines of its own;
/// on the first frame (the splash) those cost more than the rest of the screen.
class GradientLabel : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)

public:
    explicit GradientLabel(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QFont font() const { return m_font; }
    void setFont(const QFont &font);
    [[nodiscard]] QColor startColor() const { return m_startColor; }
    void setStartColor(const QColor &color);
    [[nodiscard]] QColor endColor() const { return m_endColor; }
    void setEndColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void startColorChanged();
    void endColorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void relayout();

    QString m_text;
    QFont m_font;
    QColor m_startColor = Qt::white;
    QColor m_endColor = Qt::white;
};
