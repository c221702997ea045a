#include "widgets/grid_column_steps.h"

#include <QLineF>

#include <algorithm>
#include <stdexcept>

namespace {

bool onlyCtrl(int modifiers)
{
    // Shift is allowed: on many layouts "+" is a shifted key. Keypad keys carry their own flag.
    const auto flags = Qt::KeyboardModifiers::fromInt(modifiers);
    return flags.testFlag(Qt::ControlModifier) && !flags.testFlag(Qt::AltModifier) &&
           !flags.testFlag(Qt::MetaModifier);
}

} // namespace

GridColumnSteps::GridColumnSteps(QObject *parent)
    : GridColumnSteps(QList<int>(kSteps.begin(), kSteps.end()), kInitialColumns, parent)
{}

GridColumnSteps::GridColumnSteps(QList<int> steps, int initialColumns, QObject *parent)
    : QObject(parent)
    , m_steps(std::move(steps))
{
    if (m_steps.size() < 2)
        throw std::invalid_argument("a column step list needs at least two steps");
    const qsizetype initial = m_steps.indexOf(initialColumns);
    m_stepIndex = initial >= 0 ? initial : 1;
}

bool GridColumnSteps::configure(const QVariantList &steps, int initialColumns)
{
    QList<int> counts;
    for (const QVariant &step : steps) {
        bool ok = false;
        const int count = step.toInt(&ok);
        if (!ok)
            return false;
        counts.append(count);
    }
    if (counts.size() < 2)
        return false;
    const int before = columnCount();
    m_steps = counts;
    const qsizetype initial = m_steps.indexOf(initialColumns);
    m_stepIndex = initial >= 0 ? initial : 1;
    m_pointers.clear();
    m_baseline.reset();
    m_wheelRemainder = 0;
    if (columnCount() != before)
        Q_EMIT columnCountChanged();
    return true;
}

void GridColumnSteps::pointerDown(int id, QPointF position)
{
    const auto known = std::find_if(m_pointers.begin(), m_pointers.end(),
                                    [id](const auto &pointer) { return pointer.first == id; });
    if (known != m_pointers.end())
        known->second = position;
    else
        m_pointers.append({id, position});
    if (m_pointers.size() == 2)
        m_baseline = firstTwoDistance();
}

void GridColumnSteps::pointerMoved(int id, QPointF position)
{
    const auto known = std::find_if(m_pointers.begin(), m_pointers.end(),
                                    [id](const auto &pointer) { return pointer.first == id; });
    if (known == m_pointers.end())
        return;
    known->second = position;
    if (m_pointers.size() < 2 || !m_baseline)
        return;
    const double distance = firstTwoDistance();
    const double ratio = distance / *m_baseline;
    bool stepped = false;
    if (ratio > kSpreadRatio)
        stepped = step(-1);
    else if (ratio < kPinchRatio)
        stepped = step(+1);
    // The gesture goes on from here, so a longer spread or pinch steps again.
    if (stepped)
        m_baseline = distance;
}

void GridColumnSteps::pointerUp(int id)
{
    m_pointers.removeIf([id](const auto &pointer) { return pointer.first == id; });
    if (m_pointers.size() <= 1)
        m_baseline.reset();
}

bool GridColumnSteps::wheel(int angleDeltaY, int modifiers)
{
    if (!onlyCtrl(modifiers)) {
        m_wheelRemainder = 0;
        return false;
    }
    // A turn back the other way starts counting afresh.
    if ((m_wheelRemainder > 0 && angleDeltaY < 0) || (m_wheelRemainder < 0 && angleDeltaY > 0))
        m_wheelRemainder = 0;
    // Touchpads and free-spinning wheels send fractions of a notch; they add up to one.
    m_wheelRemainder += angleDeltaY;
    while (m_wheelRemainder >= kWheelNotch) {
        m_wheelRemainder -= kWheelNotch;
        zoomIn();
    }
    while (m_wheelRemainder <= -kWheelNotch) {
        m_wheelRemainder += kWheelNotch;
        zoomOut();
    }
    return true;
}

bool GridColumnSteps::keyPressed(int key, int modifiers)
{
    if (!onlyCtrl(modifiers))
        return false;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return true;
    case Qt::Key_Minus:
        zoomOut();
        return true;
    default:
        return false;
    }
}

void GridColumnSteps::zoomIn()
{
    step(-1);
}

void GridColumnSteps::zoomOut()
{
    step(+1);
}

double GridColumnSteps::firstTwoDistance() const
{
    return QLineF(m_pointers.at(0).second, m_pointers.at(1).second).length();
}

bool GridColumnSteps::step(int delta)
{
    const qsizetype next = m_stepIndex + delta;
    if (next < 0 || next >= m_steps.size())
        return false;
    m_stepIndex = next;
    Q_EMIT columnCountChanged();
    return true;
}
