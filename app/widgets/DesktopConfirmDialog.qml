import QtQuick
import QtQuick.Controls
import Lumivast

// A modal yes/no question over a barrier: icon tile, title, message, "Cancel" and a red confirm
// button. It answers exactly once per opening: true for the confirm button, false for "Cancel",
// the barrier or Escape. `ask(callback)` opens it and hands the answer to the callback. The
// keyboard starts on "Cancel", the answer that changes nothing.
AppPopup {
    id: dialog

    property string icon: "warning"
    property string title
    property string message
    property string confirmLabel: "Confirm"
    property string cancelLabel: "Cancel"
    property var confirmAction: null
    property var cancelAction: null
    property color barrierColor: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.85)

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

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 2 * AppSpacing.lg)
    modal: true
    focus: true
    padding: AppSpacing.lg
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    accessibleName: dialog.title
    accessibleDescription: dialog.message

    onAboutToShow: {
        dialog.answered = false
        cancelButton.focus = true
    }
    onClosed: dialog.finish(false)

    Overlay.modal: Rectangle {
        color: dialog.barrierColor
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "scale"
                from: 0.95
                to: 1
                duration: 250
                easing.type: Easing.OutCubic
            }
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 250
            easing.type: Easing.InCubic
        }
    }

    background: Rectangle {
        color: AppTheme.surfaceRaised
        radius: AppRadius.xl
        border.width: 1
        border.color: AppTheme.outline
    }

    contentItem: Column {
        spacing: AppSpacing.md

        Rectangle {
            width: 56
            height: 56
            radius: AppRadius.lg
            color: Qt.rgba(1, 0.37, 0.34, 0.12)
            border.width: 1
            border.color: Qt.rgba(1, 0.37, 0.34, 0.25)

            Icon {
                anchors.centerIn: parent
                name: dialog.icon
                size: 28
                color: AppTheme.error
            }
        }

        AccessibleText {
            width: parent.width
            text: dialog.title
            color: AppTheme.textPrimary
            font.family: AppTheme.displayFamily
            font.weight: AppTheme.displayWeight
            font.pixelSize: AppTheme.fontDialogTitle
            font.letterSpacing: AppTheme.dialogTitleSpacing
            elide: Text.ElideRight
        }

        AccessibleText {
            width: parent.width
            text: dialog.message
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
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

        Text {
            anchors.centerIn: parent
            text: button.text
            color: button.textColor
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.DemiBold
        }
    }
}
