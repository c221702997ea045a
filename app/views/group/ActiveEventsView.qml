import QtQuick
import QtQuick.Controls
import Lumivast

// "Active Events": the groups the user sees, ten at a time, with a paged name search. A row opens
// the group page.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property ActiveEventsController controller: controller
    readonly property bool searching: controller.isSearchActive
    readonly property EventListModel rows: searching ? controller.searchResults : controller.groups

    ActiveEventsController {
        id: controller
    }

    Component.onCompleted: controller.onInit()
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
        title: "Active Events"
    }

    Rectangle {
        id: searchBox
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: AppSpacing.md
        height: 44
        radius: AppRadius.md
        color: AppTheme.surfaceRaised
        border.width: searchField.activeFocus ? 2 : 1
        border.color: searchField.activeFocus ? AppTheme.secondary : AppTheme.outline

        Icon {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: AppTheme.textSecondary
        }
        TextField {
            id: searchField
            objectName: "eventSearchField"
            anchors.left: searchIcon.right
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "Search groups..."
            placeholderTextColor: AppTheme.textSecondary
            color: AppTheme.textPrimary
            background: null
            focus: true
            Accessible.name: "Search groups"
            onTextEdited: controller.onSearchChanged(text)
        }
        Pressable {
            id: clearButton
            objectName: "eventSearchClear"
            anchors.right: parent.right
            anchors.rightMargin: AppSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            visible: controller.searchQuery.length > 0
            text: "Clear search"
            action: () => {
                searchField.clear()
                controller.clearSearch()
                list.forceActiveFocus()
            }

            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 18
                color: AppTheme.textSecondary
            }
        }
    }

    Item {
        id: body
        anchors.top: searchBox.bottom
        anchors.topMargin: AppSpacing.md
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        readonly property bool loading: view.searching ? controller.isSearching : controller.isLoading && controller.groups.count === 0
        readonly property string failure: view.searching ? controller.searchError : (controller.groups.count === 0 ? controller.error : "")

        ShimmerList {
            anchors.fill: parent
            anchors.margins: AppSpacing.md
            visible: body.loading
        }

        ErrorStateWidget {
            objectName: "eventsError"
            anchors.centerIn: parent
            visible: !body.loading && body.failure !== ""
            message: body.failure
            retry: () => view.searching ? controller.refresh() : controller.retry()
        }

        EmptyStateWidget {
            objectName: "eventsEmpty"
            anchors.centerIn: parent
            visible: !body.loading && body.failure === "" && view.rows.count === 0
            icon: view.searching ? "search_off" : "event"
            title: view.searching ? "No results found" : "No Active Events"
            message: view.searching ? "Try a different search term" : "Create or join a group to see your events here"
        }

        ListView {
            id: list
            objectName: "eventList"
            anchors.fill: parent
            anchors.leftMargin: AppSpacing.md
            anchors.rightMargin: AppSpacing.md
            visible: !body.loading && body.failure === "" && view.rows.count > 0
            clip: true
            spacing: AppSpacing.sm
            model: view.rows
            keyNavigationEnabled: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: "Events"
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {
            }

            onContentYChanged: {
                if (contentHeight - (contentY + height) < 200)
                    controller.requestMore()
            }
            onDragEnded: {
                if (contentY < -80)
                    controller.refresh()
            }
            onCountChanged: {
                if (contentHeight <= height)
                    controller.requestMore()
            }

            delegate: EventRow {
                id: row
                required property int index
                width: list.width
                focus: ListView.isCurrentItem
                opacity: 0
                transform: Translate {
                    id: slide
                    y: 24
                }
                onOpened: controller.openGroup(groupId)

                // Rows fade and slide in, each a little after the one before.
                SequentialAnimation {
                    running: true

                    PauseAnimation {
                        duration: (row.index % 10) * 50 // within its page of ten
                    }
                    ParallelAnimation {
                        NumberAnimation {
                            target: row
                            property: "opacity"
                            to: 1
                            duration: 375
                        }
                        NumberAnimation {
                            target: slide
                            property: "y"
                            to: 0
                            duration: 375
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }

            footer: Item {
                width: list.width
                height: (view.searching ? controller.searchHasMore : controller.hasMore) ? 56 : 0

                ProgressRing {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: view.searching ? controller.isLoadingMoreSearch : controller.isLoadingMore
                }
            }
        }
    }
}
