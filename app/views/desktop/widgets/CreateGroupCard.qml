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
        border.color: card.hovered ? AppTheme.tint(AppTheme.primary, AppTheme.tintStrong) : AppTheme.outline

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
                    color: AppTheme.primarySoft

                    Icon {
                        anchors.centerIn: parent
                        name: "add"
                        size: 18
                        color: AppTheme.primary
                    }
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Create Group"
                    color: AppTheme.textSecondary
                    role: AppText.BodySmall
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

        AppText {
            text: "New Event"
            color: AppTheme.textPrimary
            display: true
            font.weight: AppTheme.displayWeight
            font.pixelSize: 34
        }
        AppText {
            text: "Start a new photo group"
            color: AppTheme.textMuted
            role: AppText.Caption
        }
    }
}
