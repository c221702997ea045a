import QtQuick
import Lumivast

// The group page: the frame (title, add-person and, for the owner, settings) over the page body.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property string groupId: view.routeArguments.groupId !== undefined ? view.routeArguments.groupId : ""
    readonly property GroupDetailController controller: frame

    GroupDetailController {
        id: frame
    }

    Component.onCompleted: frame.onInit(view.routeArguments)
    Component.onDestruction: frame.onClose()
    Keys.onEscapePressed: Navigator.pop()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    LumivastAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: frame.isLoading || frame.error !== "" ? "" : frame.groupName

        AppBarIconButton {
            objectName: "addPersonButton"
            visible: frame.hasGroup && frame.error === ""
            text: "Invite Members"
            icon: "person_add"
            action: () => Navigator.push(Routes.invite, {
                        "groupId": frame.groupId,
                        "inviteCode": frame.inviteCode
                    })
        }
        AppBarIconButton {
            objectName: "settingsButton"
            visible: frame.isOwner && frame.error === ""
            text: "Group Settings"
            icon: "settings"
            action: () => Navigator.push(Routes.groupSettings, {
                        "groupId": frame.groupId
                    })
        }
    }

    ShimmerList {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppSpacing.md
        visible: frame.isLoading && !frame.hasGroup
    }

    ErrorStateWidget {
        objectName: "groupDetailError"
        anchors.centerIn: parent
        visible: !frame.isLoading && frame.error !== ""
        message: frame.error
        retry: () => frame.retry()
    }

    Loader {
        id: body
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: frame.hasGroup && frame.error === ""
        focus: true
        sourceComponent: ClusterView {
            groupId: view.groupId
            isOwner: frame.isOwner
            focus: true
        }
    }
}
