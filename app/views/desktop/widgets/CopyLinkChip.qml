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
        color: AppTheme.scrimLight
        border.width: 1
        border.color: chip.copied ? AppTheme.tint(AppTheme.secondary, AppTheme.tintStrong) : chip.hovered ? AppTheme.tint(AppTheme.primary, AppTheme.tintStrong) : AppTheme.outline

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
        AppText {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            color: chip.copied ? AppTheme.secondary : AppTheme.primary
            role: AppText.Caption
            font.weight: Font.DemiBold
        }
    }
}
