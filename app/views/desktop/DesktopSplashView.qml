import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// The brand on near-black with a green glow, while start-up decides where to go.
Item {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property alias controller: controller

    SplashController {
        id: controller
    }

    Component.onCompleted: controller.onInit()
    Component.onDestruction: controller.onClose()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    RadialGradient {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: AppTheme.zide.glow
            }
            GradientStop {
                position: 0.5
                color: "transparent"
            }
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(400, view.width)
        spacing: AppSpacing.lg

        Item {
            width: parent.width
            height: 100

            Image {
                id: logo
                anchors.horizontalCenter: parent.horizontalCenter
                height: 100
                width: 100
                sourceSize: Qt.size(200, 200)
                source: "qrc:/Lumivast/resources/logo.svg"
                visible: false
            }
            Glow {
                anchors.fill: logo
                source: logo
                radius: 24
                samples: 49
                color: AppTheme.zide.gradientStartGlow
                spread: 0.1
            }
        }

        GradientText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "LUMIVAST"
            font.family: AppTheme.displayFamily
            font.weight: AppTheme.displayWeight
            font.pixelSize: 44
            font.letterSpacing: 6
        }

        ProgressRing {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            running: view.visible
            opacity: 0.6
            color: AppTheme.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: "Loading"
        }
    }
}
