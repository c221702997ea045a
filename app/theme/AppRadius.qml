pragma Singleton

import QtQuick

// Corner radius scale, in logical pixels.
QtObject {
    readonly property int sm: 8
    readonly property int md: 12
    readonly property int lg: 16
    readonly property int xl: 24
    readonly property int pill: 100
}
