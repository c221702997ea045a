import QtQuick
import Lumivast

// All photos of one section of a group page, forty at a time.
PhotoListPage {
    id: view

    property string routeName
    property var routeArguments: ({})

    controller: sectionController
    title: sectionController.title
    showBadges: true
    emptyIcon: sectionController.icon
    emptyTitle: "Nothing here yet"
    emptyText: "Photos will appear here once they match this section."

    SectionViewAllController {
        id: sectionController
    }

    Component.onCompleted: sectionController.onInit(view.routeArguments)
    Component.onDestruction: sectionController.onClose()
}
