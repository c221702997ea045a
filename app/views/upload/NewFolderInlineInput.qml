import QtQuick
import QtQuick.Controls
import Lumivast

// "New folder": pressing it turns it into a name field with a confirm and a cancel mark. Enter
// or the confirm mark hands a non-empty trimmed name to `created`; Escape, the cancel mark or an
// empty name go back to "New folder".
FocusScope {
    id: input

    property bool editing: false

    signal created(string name)

    function startEditing() {
        input.editing = true;
        field.text = "";
        field.forceActiveFocus();
    }
    function finish(confirmed) {
        const name = field.text.trim();
        field.text = "";
        input.editing = false;
        starter.forceActiveFocus();
        if (confirmed && name !== "")
            input.created(name);
    }

    implicitWidth: input.editing ? editor.implicitWidth : starter.implicitWidth
    implicitHeight: 36

    UploadButton {
        id: starter
        objectName: "newFolderButton"
        visible: !input.editing
        // Hidden while focused: the tab chain skips it by itself.
        activeFocusOnTab: true
        height: parent.height
        icon: "create_new_folder"
        text: "New folder"
        action: () => input.startEditing()
    }

    Row {
        id: editor
        visible: input.editing
        height: parent.height
        spacing: AppSpacing.xs

        TextField {
            id: field
            objectName: "newFolderField"
            width: 180
            height: parent.height
            placeholderText: "Folder name"
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBodySmall
            Accessible.name: "Folder name"
            background: Rectangle {
                radius: AppRadius.md
                color: AppTheme.fieldFill
                border.width: field.activeFocus ? AppTheme.fieldFocusBorderWidth : AppTheme.fieldBorderWidth
                border.color: field.activeFocus ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
            }
            Keys.onReturnPressed: input.finish(true)
            Keys.onEnterPressed: input.finish(true)
            Keys.onEscapePressed: input.finish(false)
        }
        UploadButton {
            objectName: "newFolderConfirm"
            height: parent.height
            width: height
            icon: "check"
            Accessible.name: "Create folder"
            action: () => input.finish(true)
        }
        UploadButton {
            objectName: "newFolderCancel"
            height: parent.height
            width: height
            icon: "close"
            Accessible.name: "Cancel new folder"
            action: () => input.finish(false)
        }
    }
}
