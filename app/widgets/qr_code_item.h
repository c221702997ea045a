#pragma once

#include "utils/qr_matrix.h"

#include <QQuickPaintedItem>

#include <optional>

/// A QR code of `text`, black modules on the white item with the quiet zone. The modules are
/// drawn as rectangles of whole device pixels at the item's current scale, never as a scaled
/// bitmap, so the code stays sharp and scannable at every scale factor.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// False while the text is empty or too long for a QR code; the item is then plain white.
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)
    /// Modules per side of the symbol, quiet zone excluded (0 when not valid).
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] bool valid() const { return m_matrix.has_value(); }
    [[nodiscard]] int moduleCount() const { return m_matrix ? m_matrix->size() : 0; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    std::optional<QrMatrix> m_matrix;
};
