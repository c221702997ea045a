import QtQuick
import Lumivast

// A screen inside the shell, centred on the page colour and at most `maxWidth` wide.
Item {
    id: wrapper

    default property alias content: column.data
    property int maxWidth: 640

    DesktopShellContent {
        anchors.fill: parent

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
