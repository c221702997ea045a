import QtQuick
import Lumivast

// A thin progress bar; with no progress yet a segment sweeps across it instead.
Rectangle {
    id: bar

    property real value: 0
    property color fillColor: AppTheme.secondary

    implicitHeight: 3
    radius: height / 2
    color: AppTheme.washStrong
    clip: true
    Accessible.role: Accessible.ProgressBar
    Accessible.name: bar.value > 0 ? Math.floor(bar.value * 100) + "%" : "Starting"

    Rectangle {
        visible: bar.value > 0
        width: bar.width * Math.max(0, Math.min(1, bar.value))
        height: parent.height
        radius: parent.radius
        color: bar.fillColor

        Behavior on width  {
            NumberAnimation {
                duration: 200
            }
        }
    }

    Rectangle {
        id: sweep
        visible: bar.value <= 0
        width: bar.width / 3
        height: parent.height
        radius: parent.radius
        color: bar.fillColor

        NumberAnimation on x  {
            running: sweep.visible
            loops: Animation.Infinite
            from: -sweep.width
            to: bar.width
            duration: 1200
        }
    }
}
