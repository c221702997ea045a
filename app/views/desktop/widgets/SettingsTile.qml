import QtQuick
import Lumivast

// An entry of the settings main page: icon, title, large value, small line and an arrow; opens
// its page. A button to keyboards and screen readers.
FocusScope {
    id: tile

    property string icon
    property string title
    property string value
    property string detail
    property var action: null

    function activate() {
        if (typeof tile.action === "function")
            tile.action();
    }

    implicitHeight: 96
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: tile.title + ", " + tile.value + ", " + tile.detail
    Accessible.onPressAction: tile.activate()
    Keys.onReturnPressed: tile.activate()
    Keys.onEnterPressed: tile.activate()
    Keys.onSpacePressed: tile.activate()

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.lg
        color: hover.hovered ? AppTheme.surfaceRaised : AppTheme.surface
        border.width: tile.activeFocus ? 2 : 1
        border.color: tile.activeFocus ? AppTheme.secondary : hover.hovered ? AppTheme.outlinedBorder : AppTheme.outline
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppSpacing.md

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 28
            color: AppTheme.primary
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                text: tile.title
                color: AppTheme.textSecondary
                role: AppText.BodySmall
            }
            AppText {
                text: tile.value
                color: AppTheme.textPrimary
                role: AppText.Headline
                font.weight: Font.DemiBold
            }
            AppText {
                text: tile.detail
                color: AppTheme.textMuted
                role: AppText.Caption
            }
        }
    }
    Icon {
        anchors.right: parent.right
        anchors.rightMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 22
        color: AppTheme.textMuted
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.activate()
    }
}
