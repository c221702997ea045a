import QtQuick
import Lumivast

// The shell's left column: brand, "Dashboard", "Settings" and "Notifications" with the number
// unread, the version, "Logout" and the card of the cached user, as the shell's controller gives
// them.
Rectangle {
    id: sidebar

    required property DesktopShellController controller
    property int selectedIndex: 0
    readonly property alias logoutDialog: logoutDialog

    signal itemSelected(int index)

    function _handleLogout() {
        logoutDialog.ask(confirmed => sidebar.controller.logoutAnswered(confirmed))
    }

    implicitWidth: 240
    color: AppTheme.sidebar

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppSpacing.md
        anchors.topMargin: AppSpacing.lg
        spacing: AppSpacing.md

        Row {
            leftPadding: AppSpacing.sm
            spacing: AppSpacing.sm + 4

            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                sourceSize: Qt.size(64, 64)
                source: "qrc:/Lumivast/resources/logo.svg"
            }
            GradientText {
                anchors.verticalCenter: parent.verticalCenter
                text: "LUMIVAST"
                font.family: AppTheme.displayFamily
                font.pixelSize: 26
                font.letterSpacing: 4
            }
        }

        Divider {}

        Column {
            width: parent.width
            spacing: AppSpacing.xs

            SidebarItem {
                objectName: "dashboardItem"
                width: parent.width
                icon: "dashboard"
                label: "Dashboard"
                selected: sidebar.selectedIndex === 0
                onClicked: sidebar.itemSelected(0)
            }
            SidebarItem {
                objectName: "settingsItem"
                width: parent.width
                icon: "settings"
                label: "Settings"
                selected: sidebar.selectedIndex === 1
                onClicked: sidebar.itemSelected(1)
            }
            SidebarItem {
                objectName: "notificationsItem"
                width: parent.width
                icon: "notifications"
                label: "Notifications"
                badge: sidebar.controller.unreadNotifications
                Accessible.name: sidebar.controller.notificationsEntryName
                selected: sidebar.selectedIndex === 2
                onClicked: sidebar.itemSelected(2)
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppSpacing.md
        spacing: AppSpacing.md

        AccessibleText {
            objectName: "versionText"
            x: AppSpacing.sm
            visible: sidebar.controller.versionText !== ""
            text: sidebar.controller.versionText
            color: AppTheme.textFaint
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontCaption
        }

        Divider {}

        SidebarItem {
            objectName: "logoutItem"
            width: parent.width
            icon: "logout"
            label: "Logout"
            color: AppTheme.error
            onClicked: sidebar._handleLogout()
        }

        Rectangle {
            objectName: "userCard"
            visible: sidebar.controller.hasUserCard
            width: parent.width
            height: 60
            radius: AppRadius.md
            color: AppTheme.surfaceRaised
            border.width: 1
            border.color: AppTheme.divider

            Rectangle {
                id: avatar
                anchors.left: parent.left
                anchors.leftMargin: AppSpacing.sm + 4
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: AppRadius.sm
                color: Qt.rgba(0, 1, 0.53, 0.15)

                AppText {
                    objectName: "userInitial"
                    anchors.centerIn: parent
                    text: sidebar.controller.userInitial
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontTitle
                    font.weight: Font.Bold
                }
            }

            Column {
                anchors.left: avatar.right
                anchors.leftMargin: AppSpacing.sm + 4
                anchors.right: parent.right
                anchors.rightMargin: AppSpacing.sm + 4
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                AccessibleText {
                    objectName: "userName"
                    width: parent.width
                    text: sidebar.controller.userName
                    color: AppTheme.textPrimary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontBodySmall
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AccessibleText {
                    objectName: "userEmail"
                    width: parent.width
                    visible: sidebar.controller.userEmail !== ""
                    text: sidebar.controller.userEmail
                    color: AppTheme.textMuted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontCaption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }

    DesktopLogoutDialog {
        id: logoutDialog
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: AppTheme.divider
    }
}
