import QtQuick
import Lumivast

// Shrinks its content while pressed and runs `action` once per click. The click belongs to
// TapScale: content below it does not receive the press.
Item {
    id: tap

    default property alias content: holder.data
    property var action: null
    property real pressedScale: AppTheme.tapScale
    readonly property alias pressed: area.pressed

    signal clicked

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Center
    }

    // Only the press: the control a keyboard or screen reader reaches is the Pressable around it.
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: tap.enabled
        Accessible.ignored: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            tap.clicked()
            if (typeof tap.action === "function")
                tap.action()
        }
    }

    states: State {
        name: "pressed"
        when: area.pressed
        PropertyChanges {
            target: holder
            scale: tap.pressedScale
        }
    }
    transitions: [
        Transition {
            to: "pressed"
            NumberAnimation {
                property: "scale"
                duration: AppTheme.tapDownDuration
                easing.type: Easing.InOutQuad
            }
        },
        Transition {
            from: "pressed"
            NumberAnimation {
                property: "scale"
                duration: AppTheme.tapUpDuration
                easing.type: Easing.InOutQuad
            }
        }
    ]
}
