import QtQuick
import Lumivast

// "Copy Link" on a group card: copies the group's invite link, confirms with a toast and shows
// "Copied" for a moment. Each press copies again.
Pressable {
    id: chip

    required property string inviteCode
    property bool copied: false
    /// How long the chip shows "Copied".
    property int copiedMs: 1800

    function copy() {
        if (!Clipboard.setText(Helpers.buildInviteUrl(chip.inviteCode)))
            return;
        chip.copied = true;
        AppToast.success("Invite link copied");
        copiedTimer.restart();
    }

    width: chipRow.implicitWidth + 2 * AppSpacing.sm + 2
    height: 24
    text: chip.copied ? "Copied" : "Copy Link"
    Accessible.description: "Copies the invite link"
    focusRingRadius: AppRadius.pill
    action: () => chip.copy()

    Timer {
        id: copiedTimer
        interval: chip.copiedMs
        onTriggered: chip.copied = false
    }

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.pill
        color: Qt.rgba(0, 0, 0, 0.55)
        border.width: 1
        border.color: chip.copied ? Qt.rgba(0, 0.83, 1, 0.6) : chip.hovered ? Qt.rgba(0, 1, 0.53, 0.6) : AppTheme.outline

        Behavior on border.color {
            ColorAnimation {
                duration: 150
            }
        }
    }

    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: AppSpacing.xs

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.copied ? "check" : "link"
            size: 13
            color: chip.copied ? AppTheme.secondary : AppTheme.primary
        }
        Text {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            color: chip.copied ? AppTheme.secondary : AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontCaption
            font.weight: Font.DemiBold
        }
    }
}
