import QtQuick
import Lumivast

// Wraps the owner's photo grid and steps its column count.
//   initialColumns: the count it starts with (3), among steps; else it starts at the second step.
//   steps: the allowed counts in increasing order (2, 3, 4, 5, 7).
//   columnCount (read-only): the current count; the owner's grid binds its columns to it and
//                            keeps its own scroll position.
//   the children: the owner's grid, filling this item.
// A two-finger spread shows fewer columns and a pinch more; so do Ctrl + wheel and Ctrl + "+"/"−"
// while the grid holds the keyboard focus. A plain wheel and one pointer (a mouse alone) only
// scroll.
FocusScope {
    id: root

    default property alias content: holder.data
    property int initialColumns: 3
    property var steps: [2, 3, 4, 5, 7]
    readonly property int columnCount: columnSteps.columnCount

    GridColumnSteps {
        id: columnSteps
    }

    Component.onCompleted: columnSteps.configure(root.steps, root.initialColumns)

    Keys.onPressed: event => {
        event.accepted = columnSteps.keyPressed(event.key, event.modifiers)
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    // Above the grid: what it does not take (one finger, a wheel without Ctrl) reaches the grid.
    MultiPointTouchArea {
        anchors.fill: parent
        mouseEnabled: false
        minimumTouchPoints: 2
        maximumTouchPoints: 10
        Accessible.ignored: true
        onPressed: points => {
            for (const point of points)
                columnSteps.pointerDown(point.pointId, Qt.point(point.x, point.y))
        }
        onUpdated: points => {
            for (const point of points)
                columnSteps.pointerMoved(point.pointId, Qt.point(point.x, point.y))
        }
        onReleased: points => {
            for (const point of points)
                columnSteps.pointerUp(point.pointId)
        }
        onCanceled: points => {
            for (const point of points)
                columnSteps.pointerUp(point.pointId)
        }
    }

    // Above the grid as well, so Ctrl + wheel never scrolls it.
    Item {
        anchors.fill: parent

        WheelHandler {
            target: null
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => {
                event.accepted = columnSteps.wheel(event.angleDelta.y, event.modifiers)
            }
        }
    }
}
