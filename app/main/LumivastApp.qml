import QtQuick
import QtQuick.Controls
import Lumivast

// The root object: the route stack, the toast layer over everything, one dark palette.
Item {
    id: app

    readonly property alias stackView: stack

    palette {
        window: AppTheme.background
        windowText: AppTheme.textPrimary
        base: AppTheme.surfaceRaised
        alternateBase: AppTheme.surface
        text: AppTheme.textPrimary
        button: AppTheme.surfaceRaised
        buttonText: AppTheme.textPrimary
        brightText: AppTheme.textPrimary
        highlight: AppTheme.primary
        highlightedText: AppTheme.textOnPrimary
        placeholderText: AppTheme.textMuted
        toolTipBase: AppTheme.surfaceRaised
        toolTipText: AppTheme.textPrimary
        light: AppTheme.surfaceRaised
        midlight: AppTheme.surfaceRaised
        mid: AppTheme.textFaint
        dark: AppTheme.textFaint
        shadow: "black"
        link: AppTheme.secondary
        linkVisited: AppTheme.tertiary
    }

    // The window's clear colour is the backdrop of every page: no rectangle of our own to draw.
    Binding {
        target: app.Window.window
        property: "color"
        value: "#080808"
        when: app.Window.window !== null
    }

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    // The root's own overlay: it exists once the root is in its window. Asked of the toast layer
    // itself it would stay null, as that layer is in no window until it has a parent.
    // The layer is built after the first frame: its cards need effects and types the splash does
    // not, and no toast can be on screen before that frame anyway (they wait in their model).
    Loader {
        id: toastLayer
        parent: app.Overlay.overlay
        anchors.fill: parent
        z: 1000
        active: false
        asynchronous: true
        source: "qrc:/Lumivast/widgets/ToastOverlay.qml"
        onLoaded: item.backdrop = stack
    }

    Connections {
        target: app.Window.window
        enabled: !toastLayer.active

        function onFrameSwapped() {
            toastLayer.active = true
        }
    }

    Component.onCompleted: Navigator.replaceAll(Routes.splash)
}
