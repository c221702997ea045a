import QtQuick
import QtQuick.Shapes
import Lumivast

// An indeterminate circular progress indicator: a rotating three-quarter arc.
Item {
    id: ring

    property color color: AppTheme.progressColor
    property real strokeWidth: Math.max(2, Math.round(ring.width / 10))
    property bool running: ring.visible

    implicitWidth: 24
    implicitHeight: 24

    Shape {
        id: arc
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (ring.width - ring.strokeWidth) / 2
                radiusY: (ring.height - ring.strokeWidth) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: ring.running
        }
    }
}
