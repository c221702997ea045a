import QtQuick
import QtQuick.Controls
import Lumivast

// What the root shows once its first frame is out: the route stack in the one desktop shell,
// which shows while the route on top is one of its routes, and the toast layer in the window's
// overlay, above every page and dialog.
Item {
    id: layers

    readonly property alias stackView: stack
    readonly property alias shell: shell

    // `firstPage`: the bottom route's page the root has shown so far, or null.
    function start(firstPage) {
        stack.build(firstPage)
        // The overlay is asked of an item already in the window; asked of the toast layer
        // itself, it would stay null, as that layer is in no window until it has a parent.
        toastLayer.parent = layers.Overlay.overlay
        toastLayer.active = true
    }

    DesktopShell {
        id: shell
        anchors.fill: parent
        fadeCurve: stack.fadeCurve

        RouteStack {
            id: stack
            anchors.fill: parent
        }
    }

    Loader {
        id: toastLayer
        anchors.fill: parent
        z: 1000
        active: false
        asynchronous: true
        source: "qrc:/Lumivast/widgets/ToastOverlay.qml"
        onLoaded: item.backdrop = shell
    }
}
