import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// A coloured glow around its content whose blur breathes between two values. Two layers: the
// colour at 40 % with the blur, and the colour at 15 %, 4 wider on each side, with twice the blur.
Item {
    id: root

    default property alias content: holder.data
    property color color: AppTheme.primary
    property real minBlur: 4
    property real maxBlur: 16
    property real cornerRadius: width / 2
    property bool running: root.visible
    property real blur

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    RectangularGlow {
        anchors.fill: parent
        anchors.margins: -4
        glowRadius: 2 * root.blur
        cornerRadius: root.cornerRadius + 4 + glowRadius
        color: AppTheme.tint(root.color, AppTheme.tintMedium)
    }
    RectangularGlow {
        anchors.fill: parent
        glowRadius: root.blur
        cornerRadius: root.cornerRadius + glowRadius
        color: AppTheme.tint(root.color, AppTheme.tintStrong)
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    SequentialAnimation on blur {
        running: root.running
        loops: Animation.Infinite
        NumberAnimation {
            from: root.minBlur
            to: root.maxBlur
            duration: AppTheme.pulseDuration / 2
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            from: root.maxBlur
            to: root.minBlur
            duration: AppTheme.pulseDuration / 2
            easing.type: Easing.InOutQuad
        }
    }
}
