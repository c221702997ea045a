import QtQuick
import Lumivast

// The photos of one folder, or of the whole group for "All Photos", forty at a time.
PhotoListPage {
    id: view

    property string groupId
    property string folderId
    property var folderName

    controller: folderController
    title: folderController.folderName
    emptyIcon: "folder_open"
    emptyTitle: "No photos in this folder"
    emptyText: "Photos added to this folder will appear here."

    FolderPhotosController {
        id: folderController
    }

    Component.onCompleted: {
        const args = {
            "groupId": view.groupId,
            "folderId": view.folderId
        }
        if (view.folderName !== undefined)
            args.folderName = view.folderName
        folderController.onInit(args)
    }
    Component.onDestruction: folderController.onClose()
}
