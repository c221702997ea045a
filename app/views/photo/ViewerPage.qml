import QtQuick
import Lumivast

// One page of the viewer: the full image fitted inside, its small picture (or a pulsing box)
// while it loads, zoomed around the centre and panned by dragging while zoomed. The image is
// decoded at the page's size; zoomed beyond deepZoomThreshold, the page also loads it at full
// resolution (long side at most deepZoomMaxSide) and lays it over the screen-size one once it is
// decoded, so deep zoom stays sharp. Only a zoomed page holds that copy.
Item {
    id: page

    property string pageUrl
    property string smallUrl
    property real zoom: 1
    /// The image's width over its height; 0 when unknown.
    property real aspectRatio: 0
    readonly property real deepZoomThreshold: 1.1
    /// Bounds the memory of one full-resolution decode (a 24 MP photo still decodes whole).
    readonly property int deepZoomMaxSide: 6144
    readonly property bool deepZoom: page.zoom > page.deepZoomThreshold
    /// How much larger than the fitted size the image must grow to cover the page.
    readonly property real coverScale: {
        if (page.aspectRatio <= 0 || page.width <= 0 || page.height <= 0)
            return 1
        const pageAspect = page.width / page.height
        return Math.max(pageAspect / page.aspectRatio, page.aspectRatio / pageAspect)
    }

    clip: true
    Accessible.ignored: true
    onZoomChanged: {
        if (page.zoom === 1) {
            content.x = 0
            content.y = 0
        }
    }

    Item {
        id: content
        width: page.width
        height: page.height
        scale: page.zoom

        CachedImage {
            anchors.fill: parent
            visible: page.smallUrl !== "" && full.status !== Image.Ready
            url: page.smallUrl
            fit: Image.PreserveAspectFit
        }
        ShimmerBox {
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height) / 2
            height: width
            visible: page.smallUrl === "" && full.status === Image.Loading
        }
        CachedImage {
            id: full
            objectName: "photo_hero_" + page.pageUrl
            anchors.fill: parent
            url: page.pageUrl
            fit: Image.PreserveAspectFit
            opacity: full.status === Image.Loading && page.smallUrl !== "" ? 0 : 1
        }
        Loader {
            id: deep
            objectName: "deepZoomLoader"
            anchors.fill: parent
            active: page.deepZoom && full.status === Image.Ready

            sourceComponent: CachedImage {
                objectName: "deepZoomPicture"
                url: page.pageUrl
                fit: Image.PreserveAspectFit
                // The long side is capped; which side is long follows from the photo's aspect.
                decodeSize: page.aspectRatio > 0 && page.aspectRatio < 1
                            ? Qt.size(0, page.deepZoomMaxSide) : Qt.size(page.deepZoomMaxSide, 0)
                // Its placeholder and broken box would hide the sharp-enough picture below.
                opacity: status === Image.Ready ? 1 : 0
            }
        }
    }

    DragHandler {
        target: content
        enabled: page.zoom > 1
        xAxis.minimum: -page.width * (page.zoom - 1) / 2
        xAxis.maximum: page.width * (page.zoom - 1) / 2
        yAxis.minimum: -page.height * (page.zoom - 1) / 2
        yAxis.maximum: page.height * (page.zoom - 1) / 2
    }
}
