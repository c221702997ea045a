import QtQuick
import Lumivast

// All photos of one section of a group page, forty at a time.
PhotoListPage {
    id: view

    property string groupId
    property string section
    property var initialIndex

    controller: sectionController
    showBadges: true
    emptyIcon: sectionController.icon
    emptyTitle: "Nothing here yet"
    emptyText: "Photos will appear here once they match this section."

    SectionViewAllController {
        id: sectionController
    }

    Component.onCompleted: {
        const args = {
            "groupId": view.groupId,
            "section": view.section,
            "title": view.title
        }
        if (view.initialIndex !== undefined)
            args.initialIndex = view.initialIndex
        sectionController.onInit(args)
        view.title = Qt.binding(() => sectionController.title)
    }
    Component.onDestruction: sectionController.onClose()
}
