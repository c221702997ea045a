import QtQuick
import QtQuick.Controls
import Lumivast

// The root object: the route stack, the toast layer over everything, one dark palette.
Item {
    id: app

    readonly property alias stackView: stack

    palette {
        window: "#080808"
        base: "#111111"
        text: "white"
        windowText: "white"
        buttonText: "white"
        button: "#111111"
        highlight: "#00FF87"
        highlightedText: "black"
        placeholderText: "#6B7280"
    }

    Rectangle {
        anchors.fill: parent
        color: "#080808"
    }

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    Component.onCompleted: Navigator.replaceAll("/splash")
}
