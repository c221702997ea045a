import QtQuick
import Lumivast

// A summary figure: icon, label, the value in large type and an optional subtitle. The border
// takes the accent colour while the mouse is over it.
Item {
    id: card

    property string icon
    property string label
    property string value
    property string subtitle
    property color accent: AppTheme.primary

    implicitHeight: 132
    Accessible.role: Accessible.StaticText
    Accessible.name: card.label + ": " + card.value + (card.subtitle !== "" ? ", " + card.subtitle : "")

    HoverHandler {
        id: hover
    }

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.lg
        color: AppTheme.surface
        border.width: 1
        border.color: hover.hovered ? Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.5) : AppTheme.outline

        Behavior on border.color {
            ColorAnimation {
                duration: 150
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppSpacing.md + 4
        spacing: AppSpacing.sm

        Row {
            spacing: AppSpacing.sm

            Rectangle {
                width: 32
                height: 32
                radius: AppRadius.sm
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12)

                Icon {
                    anchors.centerIn: parent
                    name: card.icon
                    size: 18
                    color: card.accent
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.label
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontBodySmall
                font.weight: Font.DemiBold
            }
        }

        Text {
            objectName: "statValue"
            text: card.value
            color: AppTheme.textPrimary
            font.family: AppTheme.displayFamily
            font.weight: AppTheme.displayWeight
            font.pixelSize: 34
        }

        Text {
            objectName: "statSubtitle"
            visible: card.subtitle !== ""
            text: card.subtitle
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontCaption
        }
    }
}
