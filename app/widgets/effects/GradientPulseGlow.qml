import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// A blurred brand-gradient copy of its content's shape behind it, breathing in blur (8 to 20)
// and opacity (0.1 to 0.5).
Item {
    id: root

    default property alias content: holder.data
    property real cornerRadius: AppRadius.pill
    property bool running: root.visible
    property real phase

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: Math.min(root.cornerRadius, height / 2)
        visible: false
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: AppTheme.gradientStart
            }
            GradientStop {
                position: 1
                color: AppTheme.gradientEnd
            }
        }
    }

    FastBlur {
        anchors.fill: shape
        source: shape
        transparentBorder: true
        radius: 8 + 12 * root.phase
        opacity: 0.1 + 0.4 * root.phase
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    SequentialAnimation on phase {
        running: root.running
        loops: Animation.Infinite
        NumberAnimation {
            from: 0
            to: 1
            duration: AppTheme.pulseDuration / 2
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: AppTheme.pulseDuration / 2
            easing.type: Easing.InOutQuad
        }
    }
}
