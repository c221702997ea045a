import QtQuick
import Lumivast

// One sidebar entry: icon, label and, when above zero, a count at the end. Selected: green label and icon, semi-bold, a faint green
// fill and a green bar at the left edge. Otherwise grey (or its own colour) with a dark fill
// while the mouse is over it.
Pressable {
    id: item

    property string label
    property string icon
    property bool selected: false
    property int badge: 0
    property color color: AppTheme.textMuted
    readonly property color foreground: item.selected ? AppTheme.primary : item.color

    implicitWidth: 216
    implicitHeight: 44
    text: item.label
    focusRingRadius: AppRadius.md
    Accessible.selected: item.selected
    Accessible.description: item.selected ? "Current page" : ""

    Rectangle {
        id: fill
        objectName: "fill"
        anchors.fill: parent
        radius: AppRadius.md
        color: item.selected ? AppTheme.navigationSelected : item.hovered ? AppTheme.surfaceRaised : "transparent"

        Behavior on color {
            ColorAnimation {
                duration: item.selected ? 200 : 150
            }
        }
    }

    Rectangle {
        objectName: "selectionBar"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: item.selected ? 20 : 0
        radius: 1.5
        color: AppTheme.primary
        opacity: item.selected ? 1 : 0

        Behavior on height {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }
        Behavior on opacity {
            NumberAnimation {
                duration: 200
            }
        }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppSpacing.sm + 4

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.icon
            size: 20
            color: item.foreground

            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }
        }

        AppText {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: item.label
            color: item.foreground
            font.weight: item.selected ? Font.DemiBold : Font.Normal

            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }
        }
    }

    Rectangle {
        objectName: "badge"
        anchors.right: parent.right
        anchors.rightMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        visible: item.badge > 0
        width: Math.max(height, badgeText.implicitWidth + 2 * AppSpacing.sm)
        height: 20
        radius: 10
        color: AppTheme.tint(AppTheme.primary, AppTheme.tintMedium)
        border.width: 1
        border.color: AppTheme.tint(AppTheme.primary, AppTheme.tintBorder)

        AppText {
            id: badgeText
            anchors.centerIn: parent
            text: item.badge > 99 ? "99+" : String(item.badge)
            color: AppTheme.primary
            role: AppText.Caption
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
}
