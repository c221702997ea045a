import QtQuick
import Lumivast

// The root object: one dark palette, the first route's page, and after the first frame the route
// stack in the desktop shell and the toast layer over everything.
// Nothing on the first frame needs Qt Quick Controls or the effects, and loading them is most of
// what a first frame would otherwise wait for. So the root builds the first page itself, and
// `AppLayers` (the shell and its stack, which then adopts that page, and the toasts) loads once
// the first frame is out. No toast can be on screen before that frame anyway (they wait in their
// model).
Item {
    id: app

    readonly property Item stackView: layers.item ? layers.item.stackView : null
    readonly property Item shell: layers.item ? layers.item.shell : null
    // The bottom route's page while there is no stack to hold it.
    property Item firstPage: null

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

    function buildFirstPage() {
        if (firstPage)
            firstPage.destroy()
        firstPage = null
        const page = Navigator.pageFor(0)
        const component = Qt.createComponent(page.url)
        if (component.status !== Component.Ready) {
            console.warn("[App] first page not built:", component.errorString())
            return
        }
        // Sized by binding: the stack keeps an adopted page's own size, which is its own.
        const properties = Object.assign({}, page.properties, {
            width: Qt.binding(() => app.width),
            height: Qt.binding(() => app.height)
        })
        firstPage = component.createObject(app, properties)
    }

    Loader {
        id: layers
        anchors.fill: parent
        active: false
        asynchronous: true
        source: "qrc:/Lumivast/main/AppLayers.qml"
        onLoaded: {
            const page = app.firstPage
            app.firstPage = null
            item.start(page)
        }
    }

    Connections {
        target: app.Window.window
        enabled: !layers.active

        function onFrameSwapped() {
            layers.active = true
        }
    }

    // Until the stack exists, only a change of the bottom route concerns the page built here;
    // the stack builds every route above it from the navigator when it starts.
    Connections {
        target: Navigator
        enabled: layers.status !== Loader.Ready

        function onReplacedAll() {
            app.buildFirstPage()
        }
        function onReplacedTop() {
            if (Navigator.depth === 1)
                app.buildFirstPage()
        }
    }

    Component.onCompleted: Navigator.replaceAll(Routes.splash)
}
