import QtQuick
import QtQuick.Controls
import Lumivast

// "Upload Photo": three ways in. Each option closes the sheet and then hands its choice
// ("takePhoto", "choosePhoto", "choosePhotos") to `chosen`.
ModalDialog {
    id: sheet

    signal chosen(string choice)

    title: "Upload Photo"
    displayTitle: false
    titleSize: AppTheme.fontHeadline
    initialFocus: options.count > 0 ? options.itemAt(0) : null
    maximumWidth: 380

    contentItem: Column {
        spacing: AppSpacing.sm

        Repeater {
            id: options
            model: [["takePhoto", "Take Photo", "photo_camera"], ["choosePhoto", "Choose Photo", "image"], ["choosePhotos", "Choose Photos", "collections"]]

            UploadButton {
                required property var modelData
                objectName: "option_" + modelData[0]
                width: parent.width
                height: 48
                icon: modelData[2]
                text: modelData[1]
                action: () => {
                    sheet.close();
                    sheet.chosen(modelData[0]);
                }
            }
        }
    }
}
