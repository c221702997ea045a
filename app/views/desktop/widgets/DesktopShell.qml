import QtQuick
import Lumivast

// The frame of the signed-in screens, built once around the route stack: the sidebar, a 1-pixel
// line, and the floating upload status panel over the content area. The content (the stack)
// fills the whole frame, so a page keeps its size whichever route is on top: the pages of shell
// routes keep the sidebar's strip free with `DesktopShellContent`, and the frame fades out with
// the route fade while a full-page route is on top. Whether it shows and which entry it selects
// follow the current route.
Item {
    id: shell

    default property alias content: contentArea.data
    /// The floating upload status panel, drawn over the content.
    property Component uploadStatusPanel: Component {
        DesktopUploadStatus {
        }
    }
    /// The curve of the route fade, which the frame's own fade follows.
    property int fadeCurve: Easing.Linear
    readonly property DesktopShellController controller: controller
    readonly property Item sidebar: sidebarSlot.item
    readonly property bool shown: controller.shown
    readonly property int selectedIndex: controller.selectedIndex
    // The sidebar and the status panel are built when a shell route first shows and then kept
    // for the rest of the run: one of each, however many routes are stacked.
    property bool built: false
    property real frameOpacity: shell.shown ? 1 : 0

    Behavior on frameOpacity {
        NumberAnimation {
            duration: 200
            easing.type: shell.fadeCurve
        }
    }

    onShownChanged: shell.built = shell.built || shell.shown
    Component.onCompleted: shell.built = shell.built || shell.shown

    DesktopShellController {
        id: controller
    }

    // First among the children, so Tab reaches the sidebar before the page; drawn over the page.
    Loader {
        id: sidebarSlot
        objectName: "sidebarSlot"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: DesktopShellController.SidebarWidth
        z: 1
        active: shell.built
        visible: shell.frameOpacity > 0
        enabled: shell.shown
        opacity: shell.frameOpacity

        sourceComponent: DesktopSidebar {
            controller: shell.controller
            selectedIndex: shell.selectedIndex
            onItemSelected: index => shell.controller._onSidebarItemSelected(index)
        }
    }

    Rectangle {
        id: line
        anchors.left: sidebarSlot.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: DesktopShellController.ContentLeft - DesktopShellController.SidebarWidth
        z: 1
        visible: shell.frameOpacity > 0
        opacity: shell.frameOpacity
        color: Qt.rgba(1, 1, 1, 0.10)
    }

    Item {
        id: contentArea
        anchors.fill: parent
    }

    Loader {
        objectName: "uploadStatusSlot"
        anchors.left: line.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        z: 1
        active: shell.built && shell.uploadStatusPanel !== null
        visible: shell.frameOpacity > 0
        enabled: shell.shown
        opacity: shell.frameOpacity
        sourceComponent: shell.uploadStatusPanel
    }
}
