import QtQuick
import QtQuick.Controls
import Lumivast

// A paged photo list (a section's or a folder's): app bar with refresh, then the placeholder,
// the error panel, the zoomable grid or the empty panel; the viewer opens over it.
FocusScope {
    id: page

    property PagedPhotoListController controller
    property string title
    property string emptyIcon: "photo_library"
    property string emptyTitle
    property string emptyText
    property bool showBadges: false
    // The tile the viewer opens from, for the picture that grows into it.
    property Item heroTile: null
    property string heroUrl
    property real heroAspectRatio: 0

    function openFromTile(index, tile, url, aspectRatio) {
        page.heroTile = tile
        page.heroUrl = url
        page.heroAspectRatio = aspectRatio
        page.controller.openFullScreen(index)
    }

    Keys.onEscapePressed: Navigator.pop()

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    LumivastAppBar {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        // Under an open viewer nothing of the list takes the keyboard (Enter on a hidden Back
        // would leave the page).
        enabled: !viewerLoader.active

        Pressable {
            id: refresh
            objectName: "refreshButton"
            width: 40
            height: 40
            text: "Refresh"
            enabled: !page.controller.isLoading
            focusRingRadius: AppRadius.md
            action: () => page.controller.refresh()

            AppToolTip {
                visible: refresh.hovered
                delay: 0
                text: "Refresh"
            }

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.md
                color: refresh.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.6) : AppTheme.surfaceRaised
                border.width: 1
                border.color: AppTheme.outline
                opacity: refresh.enabled ? 1 : 0.4

                Icon {
                    anchors.centerIn: parent
                    name: "refresh"
                    size: 20
                }
            }
        }
    }

    Item {
        id: body
        enabled: !viewerLoader.active
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppSpacing.md

        ShimmerList {
            anchors.fill: parent
            visible: page.controller.isLoading
        }

        ErrorStateWidget {
            objectName: "listError"
            anchors.centerIn: parent
            visible: !page.controller.isLoading && page.controller.error !== ""
            message: page.controller.error
            retry: () => page.controller.refresh()
        }

        EmptyStateWidget {
            objectName: "listEmpty"
            anchors.centerIn: parent
            visible: !page.controller.isLoading && page.controller.error === "" && page.controller.photos.count === 0
            icon: page.emptyIcon
            title: page.emptyTitle
            message: page.emptyText
        }

        ZoomablePhotoGrid {
            id: zoom
            anchors.fill: parent
            visible: !page.controller.isLoading && page.controller.error === "" && page.controller.photos.count > 0
            focus: true
            onColumnCountChanged: grid.positionViewAtIndex(page.controller.scrollIndex, GridView.Beginning)

            GridView {
                id: grid
                objectName: "photoGrid"
                anchors.fill: parent
                clip: true
                cellWidth: Math.floor(width / zoom.columnCount)
                cellHeight: cellWidth
                model: page.controller.photos
                focus: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: page.title
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                }
                onContentYChanged: {
                    if (moving)
                        page.controller.scrollIndex = Math.max(0, indexAt(0, contentY + 1))
                }

                delegate: Item {
                    id: cell

                    required property int index
                    required property string imageUrl
                    required property string thumbUrl
                    required property string processingStatus
                    required property bool isFavourite
                    required property bool isDeleted
                    required property var photo

                    width: grid.cellWidth
                    height: grid.cellHeight
                    Component.onCompleted: page.controller.cellShown(cell.index)

                    PhotoGridTile {
                        id: tile
                        anchors.fill: parent
                        anchors.margins: 2
                        focus: cell.GridView.isCurrentItem
                        image: cell.thumbUrl
                        status: cell.processingStatus
                        transitionTag: "photo_hero_" + cell.imageUrl
                        text: "Photo " + (cell.index + 1)
                        action: () => page.openFromTile(
                                    cell.index, tile, cell.thumbUrl !== "" ? cell.thumbUrl : cell.imageUrl,
                                    cell.photo.width && cell.photo.height ? cell.photo.width / cell.photo.height : 0)
                    }
                    Icon {
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 8
                        visible: page.showBadges && cell.isFavourite
                        name: "favorite"
                        size: 18
                        color: AppTheme.error
                    }
                    Icon {
                        anchors.top: parent.top
                        anchors.left: parent.left
                        anchors.margins: 8
                        visible: page.showBadges && cell.isDeleted
                        name: "delete"
                        size: 18
                        color: AppTheme.error
                    }
                }

                footer: Item {
                    width: grid.width
                    height: page.controller.hasMore ? grid.cellHeight : 0

                    ProgressRing {
                        objectName: "moreSpinner"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: page.controller.hasMore
                    }
                }
            }
        }
    }

    Loader {
        id: viewerLoader
        anchors.fill: parent
        active: page.controller.viewer !== null
        focus: active
        onLoaded: {
            item.forceActiveFocus()
            if (page.heroTile)
                hero.start(page.heroTile, page.heroUrl, page.heroAspectRatio, item)
            page.heroTile = null
        }
        sourceComponent: FullScreenViewer {
            viewer: page.controller.viewer
            onClosed: {
                page.controller.releaseViewer()
                grid.forceActiveFocus()
            }
        }
    }

    HeroTransition {
        id: hero
        objectName: "heroTransition"
        anchors.fill: parent
    }
}
