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

    Rectangle {
        anchors.fill: parent
        color: "#080808"
    }

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    // The root's own overlay: it exists once the root is in its window. Asked of the toast layer
    // itself it would stay null, as that layer is in no window until it has a parent.
    ToastOverlay {
        parent: app.Overlay.overlay
        anchors.fill: parent
        z: 1000
        backdrop: stack
    }

    Component.onCompleted: Navigator.replaceAll(Routes.splash)
}
