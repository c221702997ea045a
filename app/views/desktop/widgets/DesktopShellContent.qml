import QtQuick
import Lumivast

// The page of a route shown inside the shell: its content goes beside the shell's sidebar, which
// the root draws over the page's left edge.
Item {
    default property alias content: area.data

    Item {
        id: area
        objectName: "shellContent"
        anchors.fill: parent
        anchors.leftMargin: DesktopShellController.ContentLeft
        clip: true
    }
}
