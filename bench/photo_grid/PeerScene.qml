import QtQuick

// The peer: the same GridView and cell size, each cell a plain Image of a local file, decoded
// asynchronously at the cell's size with Qt's own pixmap cache.
Item {
    id: root

    required property var paths
    required property int columns
    property alias view: view

    GridView {
        id: view
        anchors.fill: parent
        cellWidth: width / root.columns
        cellHeight: cellWidth
        model: root.paths
        delegate: Image {
            required property string modelData
            width: view.cellWidth
            height: view.cellHeight
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                Math.ceil(height * Screen.devicePixelRatio))
            source: modelData
        }
    }
}
