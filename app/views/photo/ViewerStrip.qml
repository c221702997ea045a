import QtQuick
import Lumivast

// The strip of thumbnails under the viewer: the current one full size with a white border, the
// others dimmed and smaller. A click pages there; dragging the strip scrubs through the photos.
ListView {
    id: strip

    property FullScreenViewerController viewer
    property int pendingScrolls: 0
    property bool userDragging: false

    /// Centres the current page's thumbnail; the strip's own moves never count as scrubbing.
    function centre(animate) {
        if (strip.width <= 0)
            return
        const target = strip.originX + strip.viewer.stripOffsetFor(strip.viewer.currentIndex, strip.width, Math.max(0, strip.contentWidth - strip.width))
        if (strip.userDragging)
            return
        strip.pendingScrolls += 1
        if (animate) {
            scroll.to = target
            scroll.restart()
        } else {
            strip.contentX = target
            strip.pendingScrolls -= 1
        }
    }

    objectName: "viewerStrip"
    height: 50
    orientation: ListView.Horizontal
    clip: true
    model: strip.viewer.pages
    boundsBehavior: Flickable.StopAtBounds
    header: Item {
        width: strip.viewer.stripInset
        height: 1
    }
    footer: Item {
        width: strip.viewer.stripInset
        height: 1
    }
    activeFocusOnTab: false
    Accessible.ignored: true

    onMovementStarted: {
        if (strip.pendingScrolls === 0)
            strip.userDragging = true
    }
    onMovementEnded: {
        if (!strip.userDragging)
            return
        strip.userDragging = false
        strip.centre(true)
    }
    onContentXChanged: {
        if (strip.pendingScrolls > 0 || strip.viewer.isRemoving || !strip.userDragging)
            return
        strip.viewer.setCurrentIndex(strip.viewer.stripIndexAt(strip.contentX - strip.originX, strip.width))
    }
    onWidthChanged: strip.centre(false)

    NumberAnimation {
        id: scroll
        target: strip
        property: "contentX"
        duration: 300
        easing.type: Easing.OutCubic
        // Also for an animation a newer centring cut short.
        onStopped: strip.pendingScrolls = Math.max(0, strip.pendingScrolls - 1)
    }

    delegate: Item {
        id: thumb

        required property int index
        required property string stripUrl
        readonly property bool current: thumb.index === strip.viewer.currentIndex

        width: strip.viewer.filmItemExtent
        height: strip.height
        Component.onCompleted: strip.viewer.stripItemShown(thumb.index)

        Rectangle {
            anchors.centerIn: parent
            width: 28
            height: 40
            radius: thumb.current ? 4 : 8
            scale: thumb.current ? 1 : 0.92
            opacity: thumb.current ? 1 : 0.7
            color: "transparent"
            border.width: thumb.current ? 1.5 : 0
            border.color: "white"
            clip: true

            Behavior on scale  {
                NumberAnimation {
                    duration: 200
                }
            }
            Behavior on opacity  {
                NumberAnimation {
                    duration: 200
                }
            }

            CachedImage {
                anchors.fill: parent
                anchors.margins: parent.border.width
                url: thumb.stripUrl
            }
        }
        TapHandler {
            onTapped: strip.viewer.setCurrentIndex(thumb.index)
        }
    }
}
