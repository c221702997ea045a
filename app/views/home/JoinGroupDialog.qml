import QtQuick
import QtQuick.Controls
import Lumivast

// Joining a group by its eight-digit invite code: the code field (digits only, at most eight),
// "Join" and "Scan QR". `code` and `prefilledError` come from a failed join from a link. It opens
// with the keyboard in the field; Enter there joins, Escape or a click on the barrier closes. It
// destroys itself once closed.
AppPopup {
    id: dialog

    property string code
    property string prefilledError
    readonly property JoinGroupController controller: controller
    property real slide: 0

    parent: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 2 * AppSpacing.lg : 420)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 + dialog.slide : 0
    modal: true
    focus: true
    padding: AppSpacing.lg
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    accessibleName: "Join Group"

    JoinGroupController {
        id: controller
        onJoined: dialog.close()
    }

    Component.onCompleted: controller.onInit(dialog.code, dialog.prefilledError)
    onOpened: codeField.forceActiveFocus(Qt.PopupFocusReason)
    onClosed: {
        controller.onClose();
        dialog.destroy();
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.85)
        Accessible.role: Accessible.Pane
        Accessible.name: "Join Group"
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 350
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "slide"
                from: dialog.height * 0.15
                to: 0
                duration: 350
                easing.type: Easing.OutCubic
            }
        }
    }

    background: Rectangle {
        radius: AppTheme.dialogRadius
        color: AppTheme.dialogColor
        border.color: AppTheme.outline
        border.width: 1
    }

    contentItem: Column {
        spacing: AppSpacing.md

        Item {
            width: parent.width
            height: 40

            AccessibleText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Join Group"
                color: AppTheme.textPrimary
                font.family: AppTheme.displayFamily
                font.weight: AppTheme.displayWeight
                font.pixelSize: AppTheme.fontDialogTitle
                font.letterSpacing: AppTheme.dialogTitleSpacing
                Accessible.role: Accessible.Heading
            }
            DialogCloseButton {
                objectName: "closeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                action: () => dialog.close()
            }
        }

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "group_add"
            size: 56
            color: AppTheme.primary
        }

        DialogTextField {
            id: codeField
            objectName: "codeField"
            width: parent.width
            height: 56
            placeholderText: "Enter invite code"
            Accessible.name: "Invite code"
            horizontalAlignment: TextInput.AlignHCenter
            font.pixelSize: AppTheme.fontHeadline
            font.weight: Font.Bold
            font.letterSpacing: 6
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 8
            validator: RegularExpressionValidator {
                regularExpression: /[0-9]{0,8}/
            }
            invalid: dialog.controller.error !== ""
            text: dialog.controller.code
            onTextEdited: dialog.controller.code = codeField.text
            onAccepted: dialog.controller.joinGroup()
        }

        AccessibleText {
            objectName: "joinError"
            width: parent.width
            visible: dialog.controller.error !== ""
            text: dialog.controller.error
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: AppTheme.error
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBodySmall
            Accessible.role: Accessible.AlertMessage
        }

        PrimaryButton {
            objectName: "joinButton"
            width: parent.width
            height: AppTheme.buttonHeight
            text: "Join"
            busy: dialog.controller.busy
            action: () => dialog.controller.joinGroup()
        }
        SecondaryButton {
            objectName: "scanButton"
            width: parent.width
            height: AppTheme.buttonHeight
            text: "Scan QR"
            icon: "qr_code_scanner"
            action: () => dialog.controller.scanQr()
        }
    }
}
