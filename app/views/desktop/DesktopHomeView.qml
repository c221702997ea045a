import QtQuick
import QtQuick.Controls
import Lumivast

// The home screen, shown inside the shell. It keeps a page stack of its own with the dashboard at
// the bottom. F5 reloads the groups; Ctrl+F goes to the search field. It opens the create-group
// and join-group dialogs, the latter also after a failed join from a link, and asks before an
// opened invite link joins anything.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property HomeController controller: controller

    /// Opens a new create-group dialog over the window.
    function showCreateEventDialog() {
        return createDialog.createObject(view);
    }

    /// Opens a new join-group dialog with `code` in its field and `prefilledError` shown.
    function showJoinGroupDialog(code, prefilledError) {
        return joinDialog.createObject(view, {
                "code": code || "",
                "prefilledError": prefilledError || ""
            });
    }

    function askAboutInvite() {
        if (controller.askedInviteCode !== "" && !inviteDialog.visible)
            inviteDialog.open();
    }

    HomeController {
        id: controller
        onJoinDialogRequested: (code, prefilledError) => view.showJoinGroupDialog(code, prefilledError)
        // Later, not at once: a code pending at start is asked before the page is in its window.
        onInviteAskedChanged: Qt.callLater(view.askAboutInvite)
    }

    InviteJoinDialog {
        id: inviteDialog
        objectName: "inviteJoinDialog"
        question: controller.inviteQuestion
        onJoin: controller.acceptInvite()
        onNotNow: controller.declineInvite()
    }

    Component {
        id: createDialog

        CreateEventDialog {
            objectName: "createEventDialog"
            Component.onCompleted: open()
        }
    }
    Component {
        id: joinDialog

        JoinGroupDialog {
            objectName: "joinGroupDialog"
            Component.onCompleted: open()
        }
    }

    Component.onCompleted: controller.onInit()
    Component.onDestruction: controller.onClose()

    Shortcut {
        sequence: "F5"
        enabled: view.visible && !controller.isLoading
        onActivated: controller.reload()
    }
    Shortcut {
        sequence: StandardKey.Find
        enabled: view.visible
        onActivated: dashboard.focusSearch()
    }

    DesktopShellContent {
        anchors.fill: parent

        StackView {
            id: pages
            objectName: "homePages"
            anchors.fill: parent
            focus: true
            initialItem: DashboardMainPage {
                id: dashboard
                objectName: "dashboardPage"
                controller: view.controller
                focus: true
                onCreateRequested: view.showCreateEventDialog()
                onJoinRequested: view.showJoinGroupDialog("", "")
            }
        }

        Loader {
            id: uploadPanel
            objectName: "uploadPanelLoader"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: Math.min(720, Math.max(480, parent.width * 0.55))
            active: controller.uploadGroupId !== ""
            focus: active
            onLoaded: uploadPanel.item.forceActiveFocus()

            // `view.controller`: inside the panel, `controller` names the panel's own.
            sourceComponent: DesktopUploadPanel {
                groupId: view.controller.uploadGroupId
                group: view.controller.uploadGroup
                onClosed: {
                    view.controller.clearUploadGroup();
                    dashboard.forceActiveFocus();
                }
            }
        }
    }
}
