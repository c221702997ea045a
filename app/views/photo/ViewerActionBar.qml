import QtQuick
import Lumivast

// The viewer's actions, spread evenly, each an icon above its label: favourite for everyone in
// the group, hide and delete for members who may.
Row {
    id: bar

    property FullScreenViewerController viewer
    readonly property int buttonCount: bar.viewer.canHidePhotos ? 3 : 1

    height: 64

    component ActionButton: Pressable {
        id: button

        property string icon
        property color tint: "white"

        width: bar.width / bar.buttonCount
        height: bar.height
        focusRingRadius: AppRadius.md

        Column {
            anchors.centerIn: parent
            spacing: AppSpacing.xs

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: button.icon
                size: 24
                color: button.tint
            }
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.text
                color: button.tint
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }

    ActionButton {
        objectName: "favouriteAction"
        text: bar.viewer.isFavourite ? "Favourited" : "Favourite"
        icon: bar.viewer.isFavourite ? "favorite" : "favorite_border"
        tint: bar.viewer.isFavourite ? AppTheme.primary : "white"
        action: () => bar.viewer.toggleFavourite()
    }
    ActionButton {
        objectName: "hideAction"
        visible: bar.viewer.canHidePhotos
        text: bar.viewer.isHidden ? "Unhide" : "Hide"
        icon: bar.viewer.isHidden ? "visibility" : "visibility_off"
        tint: bar.viewer.isHidden ? AppTheme.primary : "white"
        action: () => bar.viewer.toggleHidden()
    }
    ActionButton {
        objectName: "deleteAction"
        visible: bar.viewer.canHidePhotos
        text: bar.viewer.isDeleted ? "Restore" : "Delete"
        icon: bar.viewer.isDeleted ? "restore" : "delete"
        tint: bar.viewer.isDeleted ? AppTheme.primary : AppTheme.error
        action: () => bar.viewer.requestDelete()
    }
}
