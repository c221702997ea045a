import QtQuick
import QtQuick.Controls
import Lumivast

// Creating a group: a picture tile, the name and an optional description, "Cancel" and "Create
// Group". It opens with the keyboard in the name field; Enter there creates, Escape or a click on
// the barrier closes. It destroys itself once closed.
ModalDialog {
    id: dialog

    readonly property CreateGroupController controller: controller

    title: "Create Group"
    titleIcon: "group"
    closeButton: true
    initialFocus: nameField
    maximumWidth: 480
    height: Math.min(dialog.implicitHeight, 760, dialog.parent ? dialog.parent.height - 2 * AppSpacing.lg : 760)
    entrance: ModalDialog.Rise
    entranceDuration: 350
    barrierName: "Create Event"

    CreateGroupController {
        id: controller
        onCreated: dialog.close()
    }

    onClosed: {
        controller.onClose();
        dialog.destroy();
    }

    contentItem: Flickable {
        implicitHeight: content.implicitHeight
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
        }

        Column {
            id: content
            width: parent.width
            spacing: AppSpacing.md

            Row {
                width: parent.width
                spacing: AppSpacing.md

                Column {
                    spacing: AppSpacing.xs

                    Pressable {
                        id: avatarTile
                        objectName: "avatarTile"
                        width: 80
                        height: 80
                        text: dialog.controller.avatarPath !== "" ? "Change group photo" : "Add group photo"
                        focusRingRadius: AppRadius.md
                        action: () => dialog.controller.pickAvatar()

                        Rectangle {
                            anchors.fill: parent
                            radius: AppRadius.md
                            color: AppTheme.fieldFill
                            border.width: 1
                            border.color: avatarTile.hovered ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
                            clip: true

                            Column {
                                anchors.centerIn: parent
                                visible: dialog.controller.avatarPath === ""
                                spacing: 2

                                Icon {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    name: "add_a_photo"
                                    size: 24
                                    color: AppTheme.textSecondary
                                }
                                AppText {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: "Photo"
                                    color: AppTheme.textSecondary
                                    role: AppText.Caption
                                }
                            }
                            Image {
                                objectName: "avatarPreview"
                                anchors.fill: parent
                                anchors.margins: 1
                                visible: dialog.controller.avatarPath !== ""
                                source: dialog.controller.avatarSource
                                sourceSize: Qt.size(160, 160)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                        }
                    }
                    TextLink {
                        objectName: "removeAvatar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: dialog.controller.avatarPath !== ""
                        text: "Remove"
                        color: AppTheme.error
                        Accessible.role: Accessible.Button
                        Accessible.name: "Remove group photo"
                        action: () => dialog.controller.removeAvatar()
                    }
                }

                Column {
                    width: parent.width - 80 - parent.spacing
                    spacing: AppSpacing.sm

                    DialogTextField {
                        id: nameField
                        objectName: "nameField"
                        width: parent.width
                        placeholderText: "Group Name"
                        Accessible.name: "Group Name"
                        invalid: dialog.controller.nameError !== ""
                        text: dialog.controller.name
                        onTextEdited: dialog.controller.name = nameField.text
                        onAccepted: dialog.controller.createGroup()
                    }
                    AccessibleText {
                        objectName: "nameError"
                        width: parent.width
                        visible: dialog.controller.nameError !== ""
                        text: dialog.controller.nameError
                        wrapMode: Text.WordWrap
                        color: AppTheme.error
                        font.pixelSize: AppTheme.fieldErrorFontSize
                        Accessible.role: Accessible.AlertMessage
                    }
                    TextArea {
                        id: descriptionField
                        objectName: "descriptionField"
                        width: parent.width
                        height: Math.max(implicitHeight, 3 * AppTheme.fontBody * 1.5 + topPadding + bottomPadding)
                        placeholderText: "Description (optional)"
                        Accessible.name: "Description (optional)"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: dialog.controller.description
                        color: AppTheme.textPrimary
                        placeholderTextColor: AppTheme.textMuted
                        font.pixelSize: AppTheme.fontBody
                        leftPadding: AppSpacing.md
                        onTextChanged: dialog.controller.description = descriptionField.text
                        // Tab moves on instead of typing a tab character.
                        Keys.onTabPressed: event => {
                            descriptionField.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                            event.accepted = true;
                        }
                        Keys.onBacktabPressed: event => {
                            descriptionField.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                            event.accepted = true;
                        }
                        background: Rectangle {
                            radius: AppRadius.md
                            color: AppTheme.fieldFill
                            border.color: descriptionField.activeFocus ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
                            border.width: descriptionField.activeFocus ? AppTheme.fieldFocusBorderWidth : AppTheme.fieldBorderWidth
                        }
                    }
                }
            }

            AccessibleText {
                objectName: "createError"
                width: parent.width
                visible: dialog.controller.error !== ""
                text: dialog.controller.error
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: AppTheme.error
                role: AppText.BodySmall
                Accessible.role: Accessible.AlertMessage
            }

            Row {
                width: parent.width
                spacing: AppSpacing.md

                SecondaryButton {
                    objectName: "cancelButton"
                    width: (parent.width - parent.spacing) / 3
                    height: AppTheme.buttonHeight
                    text: "Cancel"
                    action: () => dialog.close()
                }
                PrimaryButton {
                    objectName: "createButton"
                    width: (parent.width - parent.spacing) * 2 / 3
                    height: AppTheme.buttonHeight
                    text: "Create Group"
                    busy: dialog.controller.busy
                    action: () => dialog.controller.createGroup()
                }
            }
        }
    }
}
