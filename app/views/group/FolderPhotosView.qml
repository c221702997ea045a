import QtQuick
import Lumivast

// The photos of one folder, or of the whole group for "All Photos", forty at a time.
PhotoListPage {
    id: view

    property string routeName
    property var routeArguments: ({})

    controller: folderController
    title: folderController.folderName
    emptyIcon: "folder_open"
    emptyTitle: "No photos in this folder"
    emptyText: "Photos added to this folder will appear here."

    FolderPhotosController {
        id: folderController
    }

    Component.onCompleted: folderController.onInit(view.routeArguments)
    Component.onDestruction: folderController.onClose()
}
