import QtQuick
import Lumivast

// An indeterminate circular progress indicator: a rotating three-quarter arc.
Item {
    id: ring

    property color color: AppTheme.progressColor
    property real strokeWidth: Math.max(2, ring.width / 10)
    property bool running: ring.visible

    implicitWidth: 24
    implicitHeight: 24

    SpinnerArc {
        anchors.fill: parent
        color: ring.color
        strokeWidth: ring.strokeWidth

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: ring.running
        }
    }
}
