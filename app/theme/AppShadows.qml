pragma Singleton

import QtQuick

// Shadow scale: colour, vertical offset and blur radius, for DropShadow.
QtObject {
    readonly property QtObject medium: QtObject {
        readonly property color color: Qt.rgba(0, 0, 0, 0.5)
        readonly property int offsetX: 0
        readonly property int offsetY: 4
        readonly property int blur: 16
    }
    readonly property QtObject high: QtObject {
        readonly property color color: Qt.rgba(0, 0, 0, 0.7)
        readonly property int offsetX: 0
        readonly property int offsetY: 8
        readonly property int blur: 24
    }
}
