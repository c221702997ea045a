import QtQuick
import Lumivast

// The WhatsApp mark: a white handset in the brand's green disc.
Rectangle {
    id: mark

    property int size: 20

    width: mark.size
    height: mark.size
    radius: mark.size / 2
    color: "#25D366"

    Icon {
        anchors.centerIn: parent
        name: "call"
        size: Math.round(mark.size * 0.65)
        color: "white"
    }
}
