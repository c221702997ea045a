import QtQuick
import QtQuick.Controls
import Lumivast

// The first profile: a name, then "Save & Continue". Neither the barrier nor Escape closes it.
// The name field holds the keyboard as soon as the dialog opens; Enter in it saves.
AppPopup {
    id: dialog

    required property ProfileController controller

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 480
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 40
    focus: true
    accessibleName: "Welcome to Lumivast"
    accessibleDescription: "Set up your profile to get started"

    Overlay.modal: Rectangle {
        color: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.9)
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 300
            easing.type: Easing.OutCubic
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

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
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

        AccessibleText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Welcome to Lumivast"
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontDialogTitle
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
        }
        AccessibleText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Set up your profile to get started"
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
        }

        Item {
            width: 1
            height: AppSpacing.sm
        }

        Text {
            text: "Name"
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBodySmall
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
            font.family: AppTheme.fontFamily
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
            font.family: AppTheme.fontFamily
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
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBodySmall
            Accessible.role: Accessible.AlertMessage
        }
    }
}
