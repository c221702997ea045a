import QtQuick
import QtQuick.Controls
import Lumivast

// A small icon or text action of the upload status panel, with its tooltip.
Pressable {
    id: action

    property string icon
    property string tooltip
    property color color: AppTheme.textSecondary

    implicitWidth: action.icon !== "" ? 28 : label.implicitWidth + 2 * AppSpacing.sm
    implicitHeight: 28
    Accessible.name: action.text !== "" ? action.text : action.tooltip

    AppToolTip {
        visible: action.tooltip !== "" && (action.hovered || action.activeFocus)
        text: action.tooltip
    }

    // Its own action can take it away ("Clear All" empties its banner or section), and Qt leaves
    // the keyboard on the hidden control: it moves on to the next control on screen instead.
    onVisibleChanged: {
        if (action.visible || !action.activeFocus)
            return
        let next = action
        for (let guard = 0; guard < 100; ++guard) {
            next = next.nextItemInFocusChain(true)
            if (!next || next === action)
                return
            if (next.visible) {
                next.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.sm
        color: action.hovered ? AppTheme.washStrong : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        visible: action.icon !== ""
        name: action.icon
        size: 18
        color: action.color
    }
    AppText {
        id: label
        anchors.centerIn: parent
        visible: action.icon === ""
        text: action.text
        color: action.color
        role: AppText.Caption
        font.weight: Font.DemiBold
    }
}
