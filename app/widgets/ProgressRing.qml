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

    onColorChanged: arc.requestPaint()
    onStrokeWidthChanged: arc.requestPaint()

    Canvas {
        id: arc
        anchors.fill: parent
        antialiasing: true
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const radius = (Math.min(width, height) - ring.strokeWidth) / 2
            ctx.lineWidth = ring.strokeWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = ring.color
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, radius, -Math.PI / 2, Math.PI, false)
            ctx.stroke()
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
