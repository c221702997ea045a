import QtQuick
import QtQuick.Controls
import Lumivast

// Joining a group by its eight-digit invite code: the code field (digits only, at most eight),
// "Join" and "Scan QR". `code` and `prefilledError` come from a failed join from a link. It opens
// with the keyboard in the field; Enter there joins, Escape or a click on the barrier closes. It
// destroys itself once closed.
ModalDialog {
    id: dialog

    property string code
    property string prefilledError
    readonly property JoinGroupController controller: controller

    title: "Join Group"
    closeButton: true
    initialFocus: codeField
    entrance: ModalDialog.Rise
    entranceDuration: 350
    barrierName: "Join Group"

    JoinGroupController {
        id: controller
        onJoined: dialog.close()
    }

    Component.onCompleted: controller.onInit(dialog.code, dialog.prefilledError)
    onClosed: {
        controller.onClose();
        dialog.destroy();
    }

    contentItem: Column {
        spacing: AppSpacing.md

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
            role: AppText.BodySmall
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
