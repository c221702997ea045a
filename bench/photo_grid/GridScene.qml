import QtQuick
import Lumivast

// The app's photo grid: ZoomablePhotoGrid around a GridView of PhotoGridTile, each tile's
// picture a CachedImage of the photo's thumbnail path.
ZoomablePhotoGrid {
    id: zoom

    required property var paths
    required property int columns
    property alias view: view

    initialColumns: zoom.columns
    focus: true

    GridView {
        id: view
        anchors.fill: parent
        cellWidth: width / zoom.columnCount
        cellHeight: cellWidth
        model: zoom.paths
        focus: true
        delegate: PhotoGridTile {
            required property int index
            required property string modelData
            width: view.cellWidth
            height: view.cellHeight
            image: modelData
            status: "done"
            transitionTag: "photo_hero_" + modelData
            text: "Photo " + (index + 1)
        }
    }
}
