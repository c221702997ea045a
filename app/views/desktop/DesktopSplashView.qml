import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivast

// The brand on near-black with a green glow, while start-up decides where to go.
Item {
    id: view

    property string routeName
    property var routeArguments: ({})

    Rectangle {
        anchors.fill: parent
        color: "#080808"
    }

    RadialGradient {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 1, 0.53, 0.12) }
            GradientStop { position: 0.5; color: "transparent" }
        }
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(400, view.width)
        spacing: 24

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
                color: Qt.rgba(0, 1, 0.53, 0.35)
                spread: 0.1
            }
        }

        Item {
            width: parent.width
            height: wordmark.implicitHeight

            Text {
                id: wordmark
                anchors.horizontalCenter: parent.horizontalCenter
                text: "LUMIVAST"
                font.family: "Bebas Neue"
                font.pixelSize: 44
                font.letterSpacing: 6
                color: "white"
                visible: false
            }
            LinearGradient {
                anchors.fill: wordmark
                source: wordmark
                start: Qt.point(0, 0)
                end: Qt.point(wordmark.width, 0)
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#00FF87" }
                    GradientStop { position: 1.0; color: "#00D4FF" }
                }
            }
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            running: view.visible
            opacity: 0.6
            palette.dark: "#00FF87"
        }
    }
}
