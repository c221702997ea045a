import QtQuick
import Lumivast

// The photo upload screen, opened from the group page: the group's name in the app bar, then the
// upload body. Escape goes back.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property PhotoUploadController controller: controller

    PhotoUploadController {
        id: controller
        objectName: "photoUploadController"
    }

    Component.onCompleted: {
        controller.onInit(view.routeArguments);
        body.forceActiveFocus();
    }
    Component.onDestruction: controller.onClose()
    Keys.onEscapePressed: Navigator.pop()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    LumivastAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: controller.groupName
    }

    DesktopUploadBody {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        controller: controller
        focus: true
    }
}
