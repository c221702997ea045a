pragma Singleton

import QtQuick

// Spacing scale, in logical pixels.
QtObject {
    readonly property int xs: 4
    readonly property int sm: 8
    readonly property int md: 16
    readonly property int lg: 24
    readonly property int xl: 32
}
