import QtQuick
import Lumivast

// "New Event" in the dashboard's summary row: a "+" tile with "Create Group", the title and a
// line below it. Hovering highlights it and fades in an arrow; a click, Enter, Space or a screen
// reader's press runs `action`.
Pressable {
    id: card

    implicitHeight: 132
    text: "New Event"
    Accessible.description: "Create Group. Start a new photo group"
    focusRingRadius: AppRadius.lg

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.lg
        color: card.hovered ? AppTheme.surfaceRaised : AppTheme.surface
        border.width: 1
        border.color: card.hovered ? Qt.rgba(0, 1, 0.53, 0.5) : AppTheme.outline

        Behavior on border.color {
            ColorAnimation {
                duration: 200
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppSpacing.md + 4
        spacing: AppSpacing.sm

        Item {
            width: parent.width
            height: 32

            Row {
                spacing: AppSpacing.sm

                Rectangle {
                    width: 32
                    height: 32
                    radius: AppRadius.sm
                    color: Qt.rgba(0, 1, 0.53, 0.12)

                    Icon {
                        anchors.centerIn: parent
                        name: "add"
                        size: 18
                        color: AppTheme.primary
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Create Group"
                    color: AppTheme.textSecondary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontBodySmall
                    font.weight: Font.DemiBold
                }
            }
            Icon {
                objectName: "hoverArrow"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_forward"
                size: 18
                color: AppTheme.primary
                opacity: card.hovered ? 1 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 200
                    }
                }
            }
        }

        Text {
            text: "New Event"
            color: AppTheme.textPrimary
            font.family: AppTheme.displayFamily
            font.weight: AppTheme.displayWeight
            font.pixelSize: 34
        }
        Text {
            text: "Start a new photo group"
            color: AppTheme.textMuted
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontCaption
        }
    }
}
