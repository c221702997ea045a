import QtQuick
import Lumivast

// List entrance: slides up 30 and fades in, starting a little after the item before it.
Item {
    id: root

    default property alias content: holder.data
    property int index: 0
    // The standard "ease" curve, cubic-bezier(0.25, 0.1, 0.25, 1).
    readonly property var easeCurve: [0.25, 0.1, 0.25, 1, 1, 1]

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        opacity: 0
        transform: Translate {
            id: shift
            y: 30
        }
    }

    SequentialAnimation {
        running: true
        PauseAnimation {
            duration: Math.max(0, root.index) * AppTheme.listItemStagger
        }
        ParallelAnimation {
            NumberAnimation {
                target: holder
                property: "opacity"
                to: 1
                duration: AppTheme.listItemDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.easeCurve
            }
            NumberAnimation {
                target: shift
                property: "y"
                to: 0
                duration: AppTheme.listItemDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.easeCurve
            }
        }
    }
}
