import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// Text painted with a gradient, the brand one from left to right unless another is given.
Item {
    id: root

    property alias text: label.text
    property alias font: label.font
    property alias display: label.display
    property alias elide: label.elide
    property alias horizontalAlignment: label.horizontalAlignment
    property alias wrapMode: label.wrapMode
    property alias maximumLineCount: label.maximumLineCount
    property Gradient gradient: Gradient {
        GradientStop {
            position: 0
            color: AppTheme.gradientStart
        }
        GradientStop {
            position: 1
            color: AppTheme.gradientEnd
        }
    }

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    AppText {
        id: label
        width: root.width
        height: root.height
        verticalAlignment: Text.AlignVCenter
        color: AppTheme.textPrimary
        visible: false
    }

    LinearGradient {
        anchors.fill: label
        source: label
        start: Qt.point(0, 0)
        end: Qt.point(label.width, 0)
        gradient: root.gradient
    }
}
