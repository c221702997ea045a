import QtQuick
import Lumivast

// A route that only the mobile app serves: after its first frame it shows the notice as a toast
// and goes back, so the user stays where they were.
Item {
    id: view

    property string notice
    property string routeName
    property var routeArguments: ({})
    property bool leaving: false

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    AccessibleText {
        anchors.centerIn: parent
        text: view.notice
        color: AppTheme.textMuted
    }

    DesktopShellController {
        id: controller
    }

    // One frame with the page in place, then back.
    Timer {
        id: afterFirstFrame
        interval: 0
        onTriggered: {
            if (view.leaving)
                return
            view.leaving = true
            controller.leaveMobileOnlyRoute(view.notice)
        }
    }

    Component.onCompleted: afterFirstFrame.start()
}
