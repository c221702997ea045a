import QtQuick
import Lumivast

// The dashboard: the search bar with its refresh button, then a spinner while loading, the error
// panel after a failed load, or the summary cards over the group grid.
FocusScope {
    id: page

    required property HomeController controller
    readonly property alias searchField: topBar.searchField

    /// The user asked to create a group, or to join one by its code.
    signal createRequested
    signal joinRequested

    /// Puts the keyboard in the search field with its text selected.
    function focusSearch() {
        topBar.searchField.forceActiveFocus();
        topBar.searchField.selectAll();
    }

    function askDelete(groupId, name) {
        deleteDialog.message = page.controller.deleteQuestion(name);
        deleteDialog.ask(confirmed => {
                if (confirmed)
                    page.controller.deleteGroup(groupId);
            });
    }

    DesktopTopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        onSearchEdited: query => page.controller.onSearchChanged(query)

        Pressable {
            id: joinButton
            objectName: "joinGroupButton"
            width: joinRow.implicitWidth + 2 * AppSpacing.md
            height: 36
            text: "Join Group"
            focusRingRadius: AppRadius.sm + 2
            action: () => page.joinRequested()

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.sm + 2
                color: joinButton.hovered ? AppTheme.surfaceRaised : AppTheme.fieldFill
                border.width: 1
                border.color: AppTheme.outline
            }
            Row {
                id: joinRow
                anchors.centerIn: parent
                spacing: AppSpacing.xs

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "group_add"
                    size: 18
                    color: AppTheme.primary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: joinButton.text
                    color: AppTheme.textPrimary
                    role: AppText.BodySmall
                    font.weight: Font.DemiBold
                }
            }
        }
        Pressable {
            id: refreshButton
            objectName: "refreshButton"
            width: 36
            height: 36
            text: "Refresh"
            enabled: !page.controller.isLoading
            focusRingRadius: AppRadius.sm + 2
            Accessible.description: page.controller.isLoading ? "Loading" : ""
            action: () => page.controller.reload()

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.sm + 2
                color: refreshButton.hovered ? AppTheme.surfaceRaised : AppTheme.fieldFill
                border.width: 1
                border.color: AppTheme.outline
            }
            Icon {
                anchors.centerIn: parent
                visible: !page.controller.isLoading
                name: "refresh"
                size: 18
                color: AppTheme.textSecondary
            }
            ProgressRing {
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: page.controller.isLoading
            }
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topBar.bottom
        anchors.bottom: parent.bottom

        ProgressRing {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            width: 32
            height: 32
            visible: page.controller.isLoading
            Accessible.role: Accessible.StaticText
            Accessible.name: "Loading"
        }

        Column {
            objectName: "errorPanel"
            anchors.centerIn: parent
            visible: !page.controller.isLoading && page.controller.error !== ""
            spacing: AppSpacing.sm + 4

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "error_outline"
                size: 40
                color: AppTheme.error
            }
            AccessibleText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Failed to load groups"
                color: AppTheme.textSecondary
            }
            TextLink {
                objectName: "retryLink"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Retry"
                font.underline: true
                font.pixelSize: AppTheme.fontBody
                Accessible.role: Accessible.Button
                action: () => page.controller.reload()
            }
        }

        GroupCardGrid {
            id: grid
            objectName: "groupGrid"
            anchors.fill: parent
            anchors.leftMargin: AppSpacing.lg
            anchors.topMargin: AppSpacing.lg
            // The cells carry the gap on their right, so the grid reaches into the margin.
            anchors.rightMargin: AppSpacing.lg - grid.gap
            visible: !page.controller.isLoading && page.controller.error === ""
            model: page.controller.groupList
            summary: summaryRow
            onDeleteRequested: (groupId, name) => page.askDelete(groupId, name)
            onOpenRequested: groupId => page.controller.openGroup(groupId)
            onSettingsRequested: groupId => Navigator.push(Routes.groupSettings, {
                        "groupId": groupId
                    })
            uploadBusy: page.controller.isUploadBusy
            onUploadRequested: groupId => page.controller.requestUpload(groupId)
        }
    }

    Component {
        id: summaryRow

        Row {
            spacing: AppSpacing.md

            StatCard {
                objectName: "totalPhotosCard"
                width: (parent.width - 2 * parent.spacing) / 3
                icon: "photo_library"
                label: "Total Photos"
                value: page.controller.totalPhotos
                subtitle: page.controller.totalPhotosSubtitle
                accent: AppTheme.primary
            }
            StatCard {
                objectName: "photosRemainingCard"
                width: (parent.width - 2 * parent.spacing) / 3
                icon: "cloud_upload"
                label: "Photos Remaining"
                value: page.controller.creditsRemaining
                accent: AppTheme.secondary
            }
            CreateGroupCard {
                objectName: "createGroupCard"
                width: (parent.width - 2 * parent.spacing) / 3
                action: () => page.createRequested()
            }
        }
    }

    DesktopConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        icon: "delete"
        title: "Delete Group"
        confirmLabel: "Delete"
    }
}
