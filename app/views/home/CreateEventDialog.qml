import QtQuick
import QtQuick.Controls
import Lumivast

// Creating a group: a picture tile, the name and an optional description, "Cancel" and "Create
// Group". It opens with the keyboard in the name field; Enter there creates, Escape or a click on
// the barrier closes. It destroys itself once closed.
AppPopup {
    id: dialog

    readonly property CreateGroupController controller: controller
    property real slide: 0

    parent: Overlay.overlay
    width: Math.min(480, parent ? parent.width - 2 * AppSpacing.lg : 480)
    height: Math.min(content.implicitHeight + 2 * dialog.padding, 760, parent ? parent.height - 2 * AppSpacing.lg : 760)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 + dialog.slide : 0
    modal: true
    focus: true
    padding: AppSpacing.lg
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    accessibleName: "Create Group"

    CreateGroupController {
        id: controller
        onCreated: dialog.close()
    }

    onOpened: nameField.forceActiveFocus(Qt.PopupFocusReason)
    onClosed: {
        controller.onClose();
        dialog.destroy();
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.85)
        Accessible.role: Accessible.Pane
        Accessible.name: "Create Event"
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

    contentItem: Flickable {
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

            Item {
                width: parent.width
                height: 40

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: AppSpacing.sm

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "group"
                        size: 24
                        color: AppTheme.primary
                    }
                    AccessibleText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Create Group"
                        color: AppTheme.textPrimary
                        font.family: AppTheme.displayFamily
                        font.weight: AppTheme.displayWeight
                        font.pixelSize: AppTheme.fontDialogTitle
                        font.letterSpacing: AppTheme.dialogTitleSpacing
                        Accessible.role: Accessible.Heading
                    }
                }
                DialogCloseButton {
                    objectName: "closeButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    action: () => dialog.close()
                }
            }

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
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: "Photo"
                                    color: AppTheme.textSecondary
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.fontCaption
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
                        font.family: AppTheme.fontFamily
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
                        text: dialog.controller.description
                        color: AppTheme.textPrimary
                        placeholderTextColor: AppTheme.textMuted
                        font.family: AppTheme.fontFamily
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
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontBodySmall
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
