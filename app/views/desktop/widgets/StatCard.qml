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
        border.color: hover.hovered ? AppTheme.tint(card.accent, AppTheme.tintStrong) : AppTheme.outline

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
                color: AppTheme.tint(card.accent, AppTheme.tintSoft)

                Icon {
                    anchors.centerIn: parent
                    name: card.icon
                    size: 18
                    color: card.accent
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: card.label
                color: AppTheme.textSecondary
                role: AppText.BodySmall
                font.weight: Font.DemiBold
            }
        }

        AppText {
            objectName: "statValue"
            text: card.value
            color: AppTheme.textPrimary
            display: true
            font.weight: AppTheme.displayWeight
            font.pixelSize: 34
        }

        AppText {
            objectName: "statSubtitle"
            visible: card.subtitle !== ""
            text: card.subtitle
            color: AppTheme.textMuted
            role: AppText.Caption
        }
    }
}
