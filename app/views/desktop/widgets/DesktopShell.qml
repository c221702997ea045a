import QtQuick
import Lumivast

// The frame of the signed-in screens: the sidebar, a 1-pixel line, and the content with the
// floating upload status panel over it.
Item {
    id: shell

    default property alias content: contentArea.data
    property int selectedIndex: 0
    /// The floating upload status panel, drawn over the content.
    property Component uploadStatusPanel: Component {
        DesktopUploadStatus {
        }
    }
    readonly property alias sidebar: sidebar

    function _onSidebarItemSelected(index) {
        sidebar.controller._onSidebarItemSelected(index);
    }

    DesktopSidebar {
        id: sidebar
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 240
        selectedIndex: shell.selectedIndex
        onItemSelected: index => shell._onSidebarItemSelected(index)
    }

    Rectangle {
        id: line
        anchors.left: sidebar.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Qt.rgba(1, 1, 1, 0.10)
    }

    Item {
        id: contentArea
        anchors.left: line.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
    }

    Loader {
        objectName: "uploadStatusSlot"
        anchors.fill: contentArea
        active: shell.uploadStatusPanel !== null
        sourceComponent: shell.uploadStatusPanel
    }
}
