import QtQuick
import Lumivast

// A screen inside the shell with "Dashboard" selected, centred on the page colour and at most
// `maxWidth` wide.
Item {
    id: wrapper

    default property alias content: column.data
    property int selectedIndex: 0
    property int maxWidth: 640

    DesktopShell {
        anchors.fill: parent
        selectedIndex: wrapper.selectedIndex

        Rectangle {
            anchors.fill: parent
            color: AppTheme.background

            Item {
                id: column
                objectName: "wrappedContent"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(wrapper.maxWidth, parent.width)
            }
        }
    }
}
