import QtQuick
import QtQuick.Controls
import Lumivast

// The first profile: a name, then "Save & Continue". Neither the barrier nor Escape closes it.
// The name field holds the keyboard as soon as the dialog opens; Enter in it saves.
ModalDialog {
    id: dialog

    required property ProfileController controller

    title: "Welcome to Lumivast"
    displayTitle: false
    headerCentered: true
    decoration: logo
    dismissable: false
    initialFocus: nameField
    maximumWidth: 480
    padding: 40
    entrance: ModalDialog.Fade
    entranceDuration: 300
    barrierColor: AppTheme.barrierStrong
    accessibleDescription: "Set up your profile to get started"

    Component {
        id: logo

        Rectangle {
            width: 56
            height: 56
            radius: AppRadius.md
            color: AppTheme.surfaceRaised
            border.color: AppTheme.outline

            Image {
                anchors.centerIn: parent
                width: 36
                height: 36
                sourceSize: Qt.size(72, 72)
                source: "qrc:/Lumivast/resources/logo.svg"
            }
        }
    }

    contentItem: Column {
        spacing: AppSpacing.md

        AccessibleText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Set up your profile to get started"
            color: AppTheme.textSecondary
        }

        Item {
            width: 1
            height: AppSpacing.sm
        }

        AppText {
            text: "Name"
            color: AppTheme.textSecondary
            role: AppText.BodySmall
            font.weight: Font.DemiBold
        }

        TextField {
            id: nameField
            objectName: "nameField"
            width: parent.width
            height: 48
            placeholderText: "Enter your name"
            focus: true
            Accessible.name: "Name"
            text: dialog.controller.nameText
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textMuted
            font.pixelSize: AppTheme.fontBody
            leftPadding: AppSpacing.md
            onTextEdited: dialog.controller.nameText = nameField.text
            onAccepted: dialog.controller.saveProfile()
            background: Rectangle {
                radius: AppRadius.md
                color: AppTheme.fieldFill
                border.color: dialog.controller.nameError !== "" ? AppTheme.error : nameField.activeFocus ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
                border.width: nameField.activeFocus || dialog.controller.nameError !== "" ? AppTheme.fieldFocusBorderWidth : AppTheme.fieldBorderWidth
            }
        }

        AccessibleText {
            objectName: "nameError"
            visible: dialog.controller.nameError !== ""
            text: dialog.controller.nameError
            color: AppTheme.error
            font.pixelSize: AppTheme.fieldErrorFontSize
            Accessible.role: Accessible.AlertMessage
        }

        Item {
            width: 1
            height: AppSpacing.sm
        }

        PrimaryButton {
            objectName: "saveButton"
            width: parent.width
            height: 48
            text: "Save & Continue"
            icon: "arrow_forward"
            iconAfterLabel: true
            busy: dialog.controller.isSaving
            action: () => dialog.controller.saveProfile()
        }

        AccessibleText {
            objectName: "saveError"
            width: parent.width
            visible: dialog.controller.error !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: dialog.controller.error
            color: AppTheme.error
            role: AppText.BodySmall
            Accessible.role: Accessible.AlertMessage
        }
    }
}
