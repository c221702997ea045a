import QtQuick
import Lumivast

// One notification: its type's icon, the title (bold with a green dot while unread), two lines of
// the message and the time. A click, Enter or Space opens it; the delete button shows under the
// mouse and while the row or the button holds the keyboard, and the Delete key does the same.
Pressable {
    id: row

    required property string notificationId
    required property string title
    required property string message
    required property string icon
    required property color tint
    required property bool isRead
    required property string timeLabel
    readonly property bool showsActions: row.hovered || row.activeFocus || deleteButton.activeFocus || deleteButton.hovered

    signal opened
    signal deleteRequested

    implicitHeight: Math.max(86, content.implicitHeight + 2 * AppSpacing.md)
    text: row.title + (row.isRead ? "" : ", unread") + (row.message !== "" ? ", " + row.message : "") + (row.timeLabel !== "" ? ", " + row.timeLabel : "")
    focusRingRadius: AppRadius.lg
    action: () => row.opened()
    Keys.onDeletePressed: row.deleteRequested()

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.lg
        color: row.isRead ? AppTheme.surface : (row.hovered ? AppTheme.washStrong : AppTheme.surfaceRaised)
        border.width: 1
        border.color: row.isRead ? AppTheme.divider : AppTheme.tint(AppTheme.primary, AppTheme.tintBorder)
    }

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.top: parent.top
        anchors.topMargin: AppSpacing.md
        width: 38
        height: 38
        radius: AppRadius.md
        color: AppTheme.tint(row.tint, AppTheme.tintSoft)

        Icon {
            anchors.centerIn: parent
            name: row.icon
            size: 20
            color: row.tint
        }
    }

    Column {
        id: content
        anchors.left: tile.right
        anchors.leftMargin: AppSpacing.sm + 4
        anchors.right: deleteButton.left
        anchors.rightMargin: AppSpacing.sm
        anchors.top: parent.top
        anchors.topMargin: AppSpacing.md
        spacing: AppSpacing.xs

        Row {
            width: parent.width
            spacing: AppSpacing.sm

            AppText {
                objectName: "title"
                width: Math.min(implicitWidth, parent.width - (dot.visible ? dot.width + parent.spacing : 0))
                text: row.title
                font.weight: row.isRead ? Font.Normal : Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                id: dot
                objectName: "unreadDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.isRead
                width: 8
                height: 8
                radius: 4
                color: AppTheme.primary
            }
        }
        AppText {
            objectName: "message"
            width: parent.width
            visible: row.message !== ""
            text: row.message
            role: AppText.BodySmall
            color: AppTheme.textSecondary
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
        AppText {
            objectName: "timeLabel"
            visible: row.timeLabel !== ""
            text: row.timeLabel
            role: AppText.Caption
            color: AppTheme.textMuted
        }
    }

    TintedButton {
        id: deleteButton
        objectName: "deleteButton"
        anchors.right: parent.right
        anchors.rightMargin: AppSpacing.sm + 4
        anchors.verticalCenter: parent.verticalCenter
        icon: "delete"
        text: "Delete"
        tint: AppTheme.error
        opacity: row.showsActions ? 1 : 0
        Accessible.name: "Delete " + row.title
        action: () => row.deleteRequested()
    }
}
