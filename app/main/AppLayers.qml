import QtQuick
import QtQuick.Controls
import Lumivast

// What the root shows once its first frame is out: the route stack, and the toast layer in the
// window's overlay, above every page and dialog.
Item {
    id: layers

    readonly property alias stackView: stack

    // `firstPage`: the bottom route's page the root has shown so far, or null.
    function start(firstPage) {
        stack.build(firstPage)
        // The overlay is asked of an item already in the window; asked of the toast layer
        // itself, it would stay null, as that layer is in no window until it has a parent.
        toastLayer.parent = layers.Overlay.overlay
        toastLayer.active = true
    }

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    Loader {
        id: toastLayer
        anchors.fill: parent
        z: 1000
        active: false
        asynchronous: true
        source: "qrc:/Lumivast/widgets/ToastOverlay.qml"
        onLoaded: item.backdrop = stack
    }
}
