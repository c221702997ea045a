import QtQuick
import QtQuick.Controls
import Lumivast

// A popup that a screen reader announces by name. Qt Quick cannot attach Accessible to a Popup,
// only to the item that draws it (the parent of its content), so the name is set there.
Popup {
    id: popup

    property string accessibleName
    property string accessibleDescription

    Component.onCompleted: {
        const frame = popup.contentItem.parent
        frame.Accessible.name = Qt.binding(() => popup.accessibleName)
        frame.Accessible.description = Qt.binding(() => popup.accessibleDescription)
    }
}
