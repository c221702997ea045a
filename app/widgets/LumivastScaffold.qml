import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// The page frame: the page colour with a faint green glow from the top right.
Rectangle {
    id: scaffold

    default property alias content: body.data

    color: AppTheme.background

    RadialGradient {
        anchors.fill: parent
        horizontalOffset: scaffold.width / 2
        verticalOffset: -scaffold.height / 2
        horizontalRadius: Math.max(scaffold.width, scaffold.height) * 0.8
        verticalRadius: horizontalRadius
        gradient: Gradient {
            GradientStop {
                position: 0
                color: AppTheme.primaryWash
            }
            GradientStop {
                position: 0.5
                color: "transparent"
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
