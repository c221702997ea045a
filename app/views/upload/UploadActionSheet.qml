import QtQuick
import QtQuick.Controls
import Lumivast

// "Upload Photo": three ways in. Each option closes the sheet and then hands its choice
// ("takePhoto", "choosePhoto", "choosePhotos") to `chosen`.
AppPopup {
    id: sheet

    signal chosen(string choice)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(380, (parent ? parent.width : 380) - 2 * AppSpacing.lg)
    modal: true
    focus: true
    padding: AppSpacing.lg
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    accessibleName: "Upload Photo"

    onOpened: options.itemAt(0).forceActiveFocus()

    Overlay.modal: Rectangle {
        color: Qt.rgba(0.03, 0.03, 0.03, 0.85)
    }
    background: Rectangle {
        color: AppTheme.sheetColor
        radius: AppTheme.sheetRadius
        border.width: 1
        border.color: AppTheme.outline
    }

    contentItem: Column {
        spacing: AppSpacing.sm

        AccessibleText {
            text: "Upload Photo"
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontHeadline
            font.weight: Font.DemiBold
            bottomPadding: AppSpacing.sm
        }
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
