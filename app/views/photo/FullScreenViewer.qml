import QtQuick
import Lumivast

// The full-screen viewer over a photo list. Keyboard: ←/→ and Page Up/Down page, Home/End jump,
// Escape closes, Tab goes round its own controls only, F toggles full screen, Delete asks before
// deleting, + / − / 0 and Ctrl + wheel zoom. A click on the photo shows or hides the bars; a
// quick downward swipe closes.
FocusScope {
    id: root

    property FullScreenViewerController viewer
    property real zoom: 1
    readonly property real maxZoom: 5 * currentPage.coverScale
    property int windowVisibilityBefore: Window.Windowed
    property bool madeFullScreen: false
    readonly property ViewerPage currentPage: pages.currentItem ? pages.currentItem : emptyPage

    signal closed

    function zoomBy(factor) {
        root.zoom = Math.max(1, Math.min(root.maxZoom, root.zoom * factor))
    }
    function toggleFullScreen() {
        const window = root.Window.window
        if (!window)
            return
        if (root.madeFullScreen) {
            window.visibility = root.windowVisibilityBefore
            root.madeFullScreen = false
        } else {
            root.windowVisibilityBefore = window.visibility
            window.showFullScreen()
            root.madeFullScreen = true
        }
    }
    /// Tab and Shift+Tab go round the viewer's own controls only: it holds the keyboard while
    /// it is open, whatever lies under it.
    function moveFocus(forward) {
        const start = root.Window.activeFocusItem ? root.Window.activeFocusItem : root
        let item = start
        for (let step = 0; step < 1000; ++step) {
            item = item.nextItemInFocusChain(forward)
            if (!item || item === start)
                return
            if (item !== root && root.holds(item)) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }
    function holds(item) {
        for (let at = item; at; at = at.parent) {
            if (at === root)
                return true
        }
        return false
    }
    function follow(animate) {
        pages.highlightMoveDuration = animate ? 250 : 0
        pages.currentIndex = root.viewer.currentIndex
        root.zoom = 1
        strip.centre(animate)
    }

    objectName: "fullScreenViewer"
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "Photo viewer"

    Component.onCompleted: {
        root.follow(false)
        root.viewer.start()
    }
    Component.onDestruction: {
        if (root.madeFullScreen)
            root.toggleFullScreen()
    }

    Keys.onPressed: event => {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        switch (event.key) {
        case Qt.Key_Left:
        case Qt.Key_PageUp:
            root.viewer.previous()
            break
        case Qt.Key_Right:
        case Qt.Key_PageDown:
            root.viewer.next()
            break
        case Qt.Key_Home:
            root.viewer.first()
            break
        case Qt.Key_End:
            root.viewer.last()
            break
        case Qt.Key_Escape:
            root.viewer.close()
            break
        case Qt.Key_F:
            if (ctrl)
                return
            root.toggleFullScreen()
            break
        case Qt.Key_Delete:
            root.viewer.requestDelete()
            break
        case Qt.Key_Tab:
        case Qt.Key_Backtab:
            root.moveFocus(event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier) === 0)
            break
        case Qt.Key_Plus:
        case Qt.Key_Equal:
            root.zoomBy(1.25)
            break
        case Qt.Key_Minus:
            root.zoomBy(0.8)
            break
        case Qt.Key_0:
            root.zoom = 1
            break
        default:
            return
        }
        event.accepted = true
    }

    Connections {
        target: root.viewer

        function onCurrentIndexChanged() {
            root.follow(!root.viewer.isRemoving)
        }
        function onRemovalStarted(index) {
            pages.highlightMoveDuration = root.viewer.removalAnimationMs
            pages.currentIndex = index
        }
        function onDeleteConfirmationRequested() {
            deleteDialog.ask(confirmed => {
                    if (confirmed)
                        root.viewer.confirmDelete()
                    root.forceActiveFocus()
                })
        }
        function onCloseRequested() {
            root.closed()
        }
        function onPrecacheRequested(url, key) {
            precacheQueue.append({
                    "url": url,
                    "key": key
                })
            if (precacheQueue.count > 6)
                precacheQueue.remove(0)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    ViewerPage {
        id: emptyPage
        visible: false
    }

    ListView {
        id: pages
        objectName: "viewerPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.DragAndOvershootBounds
        interactive: root.zoom === 1 && !root.viewer.isRemoving
        cacheBuffer: 0
        model: root.viewer.pages
        Accessible.ignored: true
        // Only a swipe tells the viewer; its own changes come the other way.
        onMovementEnded: root.viewer.setCurrentIndex(indexAt(contentX + width / 2, height / 2))
        onWidthChanged: positionViewAtIndex(root.viewer.currentIndex, ListView.Beginning)

        TapHandler {
            onTapped: root.viewer.showUi = !root.viewer.showUi
        }
        // A quick downward swipe closes; a slow one does not.
        DragHandler {
            target: null
            xAxis.enabled: false
            enabled: root.zoom === 1
            onActiveChanged: {
                if (!active && centroid.velocity.y > 300)
                    root.viewer.close()
            }
        }

        delegate: ViewerPage {
            required property int index
            required property var model
            width: pages.width
            height: pages.height
            pageUrl: model.imageUrl
            smallUrl: model.placeholderUrl
            aspectRatio: model.aspectRatio
            zoom: ListView.isCurrentItem ? root.zoom : 1
        }
    }

    // Images the viewer asked for ahead, decoded at page size into the shared picture cache.
    ListModel {
        id: precacheQueue
    }
    Repeater {
        model: precacheQueue

        delegate: CachedImage {
            required property string url
            required property string key
            width: root.width
            height: root.height
            visible: false
            fit: Image.PreserveAspectFit
            onStatusChanged: {
                if (status === Image.Error)
                    root.viewer.precacheFailed(key)
            }
        }
    }

    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: event => root.zoomBy(event.angleDelta.y > 0 ? 1.25 : 0.8)
    }

    ViewerTopBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        viewer: root.viewer
    }

    Rectangle {
        id: bottomArea
        objectName: "viewerBottomArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bottomColumn.implicitHeight + AppSpacing.md
        color: "black"
        visible: root.viewer.showBottomArea && opacity > 0
        opacity: root.viewer.showUi ? 1 : 0
        enabled: root.viewer.showUi

        Behavior on opacity  {
            NumberAnimation {
                duration: 200
            }
        }

        Column {
            id: bottomColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: AppSpacing.sm

            ViewerStrip {
                id: strip
                width: parent.width
                viewer: root.viewer
                visible: root.viewer.showFilmstrip
            }
            ViewerActionBar {
                width: parent.width
                viewer: root.viewer
                visible: root.viewer.hasActions
            }
        }
    }

    DesktopConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        icon: "delete"
        title: "Delete photo?"
        message: "This will remove the photo from the group. You can restore it later from the Recently Deleted section."
        confirmLabel: "Delete"
    }
}
