import QtQuick
import QtQuick.Controls
import Lumivast

// A modal yes/no question over a barrier: icon tile, title, message, "Cancel" and a red confirm
// button. It answers exactly once per opening: true for the confirm button, false for "Cancel",
// the barrier or Escape. `ask(callback)` opens it and hands the answer to the callback. The
// keyboard starts on "Cancel", the answer that changes nothing.
ModalDialog {
    id: dialog

    property string icon: "warning"
    property string message
    property string confirmLabel: "Confirm"
    property string cancelLabel: "Cancel"
    property var confirmAction: null
    property var cancelAction: null

    property var pendingCallback: null
    property bool answered: false

    signal answer(bool confirmed)

    function ask(callback) {
        dialog.pendingCallback = callback
        dialog.open()
    }

    function finish(confirmed) {
        if (dialog.answered)
            return
        dialog.answered = true
        const callback = dialog.pendingCallback
        dialog.pendingCallback = null
        dialog.close()
        if (confirmed && typeof dialog.confirmAction === "function")
            dialog.confirmAction()
        if (!confirmed && typeof dialog.cancelAction === "function")
            dialog.cancelAction()
        dialog.answer(confirmed)
        if (typeof callback === "function")
            callback(confirmed)
    }

    decoration: tile
    initialFocus: cancelButton
    maximumWidth: 400
    exitDuration: 250
    accessibleDescription: dialog.message

    onAboutToShow: dialog.answered = false
    onClosed: dialog.finish(false)

    Component {
        id: tile

        Rectangle {
            width: 56
            height: 56
            radius: AppRadius.lg
            color: AppTheme.errorSoft
            border.width: 1
            border.color: AppTheme.errorBorder

            Icon {
                anchors.centerIn: parent
                name: dialog.icon
                size: 28
                color: AppTheme.error
            }
        }
    }

    contentItem: Column {
        spacing: AppSpacing.md

        AccessibleText {
            width: parent.width
            text: dialog.message
            color: AppTheme.textSecondary
            wrapMode: Text.WordWrap
            lineHeight: 1.3
        }

        Row {
            width: parent.width
            topPadding: AppSpacing.sm
            spacing: AppSpacing.md

            DialogButton {
                id: cancelButton
                objectName: "cancelButton"
                width: (parent.width - parent.spacing) / 2
                text: dialog.cancelLabel
                color: AppTheme.surface
                textColor: AppTheme.textPrimary
                borderColor: AppTheme.outline
                action: () => dialog.finish(false)
            }
            DialogButton {
                objectName: "confirmButton"
                width: (parent.width - parent.spacing) / 2
                text: dialog.confirmLabel
                color: AppTheme.error
                textColor: AppTheme.textPrimary
                borderColor: AppTheme.error
                action: () => dialog.finish(true)
            }
        }
    }

    component DialogButton: Pressable {
        id: button

        property color color
        property color textColor
        property color borderColor

        height: 44
        focusRingRadius: AppRadius.md

        Rectangle {
            anchors.fill: parent
            radius: AppRadius.md
            color: button.pressed ? Qt.darker(button.color, 1.2) : button.hovered ? Qt.lighter(button.color, 1.15) : button.color
            border.width: 1
            border.color: button.borderColor
        }

        AppText {
            anchors.centerIn: parent
            text: button.text
            color: button.textColor
            font.weight: Font.DemiBold
        }
    }
}
