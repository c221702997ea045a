#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <utility>

/// The column count of a zoomable photo grid, stepped through a fixed list by a two-finger
/// pinch or spread, by Ctrl + mouse wheel and by Ctrl + "+"/"-". One pointer (a mouse alone)
/// never changes it.
class GridColumnSteps : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int columnCount READ columnCount NOTIFY columnCountChanged)

public:
    /// The column counts of every photo grid, and the one each starts with.
    static constexpr std::array kSteps{2, 3, 4, 5, 7};
    static constexpr int kInitialColumns = 3;
    /// A spread past this ratio of the finger distance shows fewer columns.
    static constexpr double kSpreadRatio = 1.45;
    /// A pinch below this ratio shows more columns.
    static constexpr double kPinchRatio = 0.65;
    /// One notch of a mouse wheel, in eighths of a degree.
    static constexpr int kWheelNotch = 120;

    /// `steps` in increasing order; starts at `initialColumns`, or at the second step when that
    /// is not among them.
    explicit GridColumnSteps(QObject *parent = nullptr);
    GridColumnSteps(QList<int> steps, int initialColumns, QObject *parent = nullptr);

    /// Replaces the steps and starts again at `initialColumns` as the constructor does; false
    /// (and nothing changes) when there are fewer than two steps or one is not a whole number.
    Q_INVOKABLE bool configure(const QVariantList &steps, int initialColumns);

    [[nodiscard]] int columnCount() const { return m_steps.at(m_stepIndex); }

    /// Touch points, by id, in the grid's coordinates. Moves of a point that is not down are
    /// ignored, so a hovering mouse never counts.
    Q_INVOKABLE void pointerDown(int id, QPointF position);
    Q_INVOKABLE void pointerMoved(int id, QPointF position);
    /// Also for a cancelled point.
    Q_INVOKABLE void pointerUp(int id);

    /// Steps once per wheel notch while Ctrl is held: away from the user shows fewer columns.
    /// Returns whether the wheel event was taken; without Ctrl it is left for scrolling.
    Q_INVOKABLE bool wheel(int angleDeltaY, int modifiers);
    /// Ctrl + "+" (or "=") shows fewer columns, Ctrl + "-" more. Returns whether the key was
    /// taken.
    Q_INVOKABLE bool keyPressed(int key, int modifiers);

    /// Fewer, larger columns; nothing at the first step.
    Q_INVOKABLE void zoomIn();
    /// More, smaller columns; nothing at the last step.
    Q_INVOKABLE void zoomOut();

Q_SIGNALS:
    void columnCountChanged();

private:
    [[nodiscard]] double firstTwoDistance() const;
    bool step(int delta);

    QList<int> m_steps;
    qsizetype m_stepIndex = 1;
    QList<std::pair<int, QPointF>> m_pointers;
    std::optional<double> m_baseline;
    int m_wheelRemainder = 0;
};
