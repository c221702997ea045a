import QtQuick
import QtQuick.Controls
import Lumivast

// The inbox: the user's notifications, newest first, all or only the unread ones. A row opens
// what it is about; Delete (or its button) takes it away with a moment to undo. F5 reloads.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property NotificationsController controller: controller

    NotificationsController {
        id: controller
        // The rows take the keyboard once they are there, unless the user has moved on (a
        // "Retry" that has just gone away counts as nowhere).
        onLoaded: {
            const holder = view.Window.activeFocusItem;
            if (list.count > 0 && (allChip.activeFocus || !holder || !holder.visible))
                list.forceActiveFocus();
        }
    }

    Component.onCompleted: controller.onInit()
    Component.onDestruction: controller.onClose()
    StackView.onActivated: (list.count > 0 ? list : allChip).forceActiveFocus()
    Keys.onEscapePressed: Navigator.pop()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F5) {
            event.accepted = true;
            controller.refresh();
        } else if (event.key === Qt.Key_Z && (event.modifiers & Qt.ControlModifier) && controller.deletePending) {
            event.accepted = true;
            controller.undoDelete();
        }
    }

    DesktopContentWrapper {
        anchors.fill: parent

        LumivastAppBar {
            id: appBar
            anchors.left: parent.left
            anchors.right: parent.right
            title: "Notifications"

            TintedButton {
                objectName: "refreshButton"
                icon: "refresh"
                text: "Refresh"
                tint: AppTheme.secondary
                busy: controller.isLoading
                action: () => controller.refresh()
            }
            TintedButton {
                objectName: "markAllReadButton"
                visible: controller.unreadCount > 0
                icon: "done_all"
                text: "Mark all read"
                action: () => controller.markAllRead()
            }
        }

        Row {
            id: chips
            anchors.top: appBar.bottom
            anchors.left: parent.left
            anchors.leftMargin: AppSpacing.md
            spacing: AppSpacing.sm

            FilterChip {
                id: allChip
                objectName: "allChip"
                text: "All"
                checked: !controller.unreadOnly
                action: () => controller.setFilter(false)
            }
            FilterChip {
                objectName: "unreadChip"
                text: "Unread"
                count: controller.unreadCount
                checked: controller.unreadOnly
                action: () => controller.setFilter(true)
            }
        }

        Item {
            id: body
            anchors.top: chips.bottom
            anchors.topMargin: AppSpacing.md
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            readonly property bool loading: controller.isLoading && list.count === 0
            readonly property bool failed: !body.loading && controller.error !== "" && list.count === 0

            Column {
                objectName: "notificationsShimmer"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: AppSpacing.md
                visible: body.loading
                spacing: 10
                Accessible.role: Accessible.StaticText
                Accessible.name: "Loading notifications"

                Repeater {
                    model: 6

                    ShimmerBox {
                        width: parent.width
                        height: 86
                        radius: AppRadius.lg
                    }
                }
            }

            ErrorStateWidget {
                objectName: "notificationsError"
                anchors.centerIn: parent
                width: parent.width - 2 * AppSpacing.md
                visible: body.failed
                message: controller.error
                retry: () => controller.retry()
            }

            EmptyStateWidget {
                objectName: "notificationsEmpty"
                anchors.centerIn: parent
                width: parent.width - 2 * AppSpacing.md
                visible: !body.loading && !body.failed && list.count === 0
                icon: controller.unreadOnly ? "drafts" : "notifications_off"
                title: controller.unreadOnly ? "All caught up!" : "No notifications yet"
            }

            ListView {
                id: list
                objectName: "notificationList"
                anchors.fill: parent
                anchors.leftMargin: AppSpacing.md
                anchors.rightMargin: AppSpacing.md
                anchors.bottomMargin: undoBar.visible ? undoBar.height + AppSpacing.md : 0
                visible: count > 0
                clip: true
                // Room for the focus ring of the first row.
                topMargin: AppSpacing.xs
                spacing: AppSpacing.sm
                model: controller.notifications
                keyNavigationEnabled: true
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "Notifications"
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                }

                onContentYChanged: {
                    if (contentHeight - (contentY + height) < 100)
                        controller.requestMore();
                }
                onCountChanged: {
                    // A reload resets the rows; the keyboard starts again on the first.
                    if (count > 0 && currentIndex < 0)
                        currentIndex = 0;
                    if (count > 0 && contentHeight <= height)
                        controller.requestMore();
                }

                delegate: NotificationRow {
                    width: ListView.view.width
                    focus: ListView.isCurrentItem
                    onOpened: controller.open(notificationId)
                    onDeleteRequested: {
                        controller.deleteNotification(notificationId);
                        list.forceActiveFocus();
                    }
                }

                footer: Item {
                    width: list.width
                    height: controller.isLoadingMore ? 56 : AppSpacing.md

                    ProgressRing {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: controller.isLoadingMore
                    }
                }
            }

            Rectangle {
                id: undoBar
                objectName: "undoBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: AppSpacing.md
                height: 52
                visible: controller.deletePending
                radius: AppRadius.md
                color: AppTheme.toastCard
                border.width: 1
                border.color: AppTheme.outline
                Accessible.role: Accessible.AlertMessage
                Accessible.name: "Notification deleted"

                AppText {
                    anchors.left: parent.left
                    anchors.leftMargin: AppSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Notification deleted"
                }
                TintedButton {
                    objectName: "undoButton"
                    anchors.right: parent.right
                    anchors.rightMargin: AppSpacing.sm + 4
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "undo"
                    text: "Undo"
                    action: () => {
                        controller.undoDelete();
                        list.forceActiveFocus();
                    }
                }
            }
        }
    }

    // A filter chip: highlighted when it is the filter in force, with an optional count.
    component FilterChip: Pressable {
        id: chip

        property int count: 0

        checkable: true
        implicitWidth: chipRow.implicitWidth + 2 * AppSpacing.md
        implicitHeight: 34
        focusRingRadius: 17
        Accessible.role: Accessible.RadioButton
        Accessible.name: chip.count > 0 ? chip.text + ", " + chip.count + " unread" : chip.text

        Rectangle {
            anchors.fill: parent
            radius: 17
            color: chip.checked ? AppTheme.tint(AppTheme.primary, AppTheme.tintMedium) : (chip.hovered ? AppTheme.washStrong : AppTheme.surfaceRaised)
            border.width: 1
            border.color: chip.checked ? AppTheme.tint(AppTheme.primary, AppTheme.tintStrong) : AppTheme.outline

            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }
        }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: AppSpacing.xs + 2

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                role: AppText.BodySmall
                color: chip.checked ? AppTheme.primary : AppTheme.textSecondary
                font.weight: chip.checked ? Font.DemiBold : Font.Normal
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.count > 0
                width: Math.max(height, countText.implicitWidth + AppSpacing.sm)
                height: 18
                radius: 9
                color: AppTheme.primary

                AppText {
                    id: countText
                    anchors.centerIn: parent
                    text: chip.count > 99 ? "99+" : String(chip.count)
                    role: AppText.Caption
                    color: AppTheme.textOnPrimary
                    font.weight: Font.Bold
                }
            }
        }
    }
}
