import QtQuick
import QtQuick.Controls
import Lumivast

// A tooltip, placed as a child of the control it explains. The style's own reads its text as
// markup whenever the text looks like some, and tooltips carry names from outside.
ToolTip {
    id: tip

    delay: 500
    contentItem: AppText {
        text: tip.text
        role: AppText.BodySmall
        color: tip.palette.toolTipText
        wrapMode: Text.Wrap
    }
}
