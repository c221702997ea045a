import QtQuick
import QtQuick.Controls
import Lumivast

// The update notice over the current screen. A forced one cannot be closed (no barrier click,
// no Escape, no "Later"); "Update Now" asks for the store and leaves the dialog open. Over a
// window wider than 600 it is the 420-wide desktop card, otherwise the narrower one. The keyboard
// starts on "Update Now".
ModalDialog {
    id: dialog

    property bool isForced: false
    property string message
    property string storeUrl
    property string currentVersion
    property string latestVersion
    readonly property bool wide: (dialog.parent ? dialog.parent.width : 0) > 600

    /// "Update Now": the store address to open.
    signal updateRequested(string url)

    // The gradient heading is part of the card's own design, so the header stays hidden.
    showHeader: false
    width: dialog.wide ? 420 : Math.min(340, (dialog.parent ? dialog.parent.width : 340) - 2 * AppSpacing.md)
    padding: dialog.wide ? AppSpacing.xl : AppSpacing.lg
    dismissable: !dialog.isForced
    initialFocus: updateNowButton
    entranceDuration: 400
    exitDuration: 200
    barrierColor: AppTheme.scrim
    barrierName: "ForceUpdate"
    borderColor: AppTheme.outlinedBorder
    accessibleName: dialog.isForced ? "Update required" : "Update available"
    accessibleDescription: dialog.message

    contentItem: Column {
        spacing: AppSpacing.md

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: AppRadius.xl
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: AppTheme.tint(AppTheme.primary, AppTheme.tintMedium)
                }
                GradientStop {
                    position: 1
                    color: AppTheme.tint(AppTheme.secondary, AppTheme.tintMedium)
                }
            }
            border.width: 1
            border.color: AppTheme.tint(AppTheme.primary, AppTheme.tintBorder)

            Icon {
                anchors.centerIn: parent
                name: "system_update"
                size: 40
                color: AppTheme.primary
            }
        }

        Column {
            width: parent.width
            spacing: AppSpacing.xs

            GradientText {
                objectName: "title"
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialog.isForced ? "UPDATE REQUIRED" : "UPDATE AVAILABLE"
                display: true
                font.pixelSize: dialog.wide ? 32 : 28
                font.letterSpacing: 2
            }
            AccessibleText {
                objectName: "subtitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialog.isForced ? "Critical Update" : "New Version"
                color: dialog.isForced ? AppTheme.warning : AppTheme.textSecondary
                role: AppText.BodySmall
                font.weight: Font.DemiBold
            }
        }

        Rectangle {
            objectName: "versions"
            Accessible.role: Accessible.StaticText
            Accessible.name: [dialog.currentVersion, dialog.latestVersion].filter(v => v !== "").map(v => "v" + v).join(" to ")
            anchors.horizontalCenter: parent.horizontalCenter
            visible: dialog.currentVersion !== "" || dialog.latestVersion !== ""
            width: versionRow.implicitWidth + 2 * AppSpacing.md
            height: 36
            radius: AppRadius.md
            color: AppTheme.surfaceRaised
            border.width: 1
            border.color: AppTheme.outline

            Row {
                id: versionRow
                anchors.centerIn: parent
                spacing: AppSpacing.sm

                AppText {
                    objectName: "currentVersion"
                    visible: dialog.currentVersion !== ""
                    text: "v" + dialog.currentVersion
                    color: AppTheme.textMuted
                    role: AppText.BodySmall
                }
                Icon {
                    objectName: "versionArrow"
                    visible: dialog.currentVersion !== "" && dialog.latestVersion !== ""
                    name: "arrow_forward"
                    size: 16
                    color: AppTheme.textMuted
                }
                AppText {
                    objectName: "latestVersion"
                    visible: dialog.latestVersion !== ""
                    text: "v" + dialog.latestVersion
                    color: AppTheme.primary
                    role: AppText.BodySmall
                    font.weight: Font.DemiBold
                }
            }
        }

        AccessibleText {
            objectName: "message"
            width: parent.width
            text: dialog.message
            color: AppTheme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.3
        }

        Item {
            width: parent.width
            height: AppSpacing.xs
        }

        PrimaryButton {
            id: updateNowButton
            objectName: "updateNowButton"
            width: parent.width
            text: "Update Now"
            icon: "download"
            focus: true
            onClicked: dialog.updateRequested(dialog.storeUrl)
        }

        TextLink {
            objectName: "laterButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !dialog.isForced
            enabled: !dialog.isForced
            width: implicitWidth + 2 * AppSpacing.sm
            height: implicitHeight + 2 * AppSpacing.sm
            text: "Later"
            color: AppTheme.textMuted
            hoverColor: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            Accessible.role: Accessible.Button
            action: () => dialog.close()
        }
    }
}
