import QtQuick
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

    // The background and its glow as one texture.
    RadialGlow {
        anchors.fill: parent
        fillColor: AppTheme.background
        color: AppTheme.zide.glow
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(400, view.width)
        spacing: AppSpacing.lg

        Item {
            width: parent.width
            height: 100

            SoftGlow {
                anchors.centerIn: logo
                width: logo.width + 2 * radius
                height: logo.height + 2 * radius
                source: logo.source
                radius: 24
                spread: 0.1
                color: AppTheme.zide.gradientStartGlow
            }
            VectorImage {
                id: logo
                anchors.horizontalCenter: parent.horizontalCenter
                height: 100
                width: 100
                source: "qrc:/Lumivast/resources/logo.svg"
            }
        }

        GradientLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "LUMIVAST"
            startColor: AppTheme.gradientStart
            endColor: AppTheme.gradientEnd
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
            color: Qt.alpha(AppTheme.primary, 0.6)
            Accessible.role: Accessible.StaticText
            Accessible.name: "Loading"
        }
    }
}
