import QtQuick
import Lumivast

// Its content inside a ring painted with a gradient (the brand one unless given).
Rectangle {
    id: ring

    default property alias content: inner.data
    property real borderWidth: 1.5
    property color innerColor: AppTheme.surface
    property color startColor: AppTheme.gradientStart
    property color endColor: AppTheme.gradientEnd

    radius: AppRadius.md
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: ring.startColor
        }
        GradientStop {
            position: 1
            color: ring.endColor
        }
    }

    Rectangle {
        id: inner
        anchors.fill: parent
        anchors.margins: ring.borderWidth
        radius: Math.max(0, ring.radius - ring.borderWidth)
        color: ring.innerColor
    }
}
