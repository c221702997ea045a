import QtQuick
import Lumivast

// A glyph of the bundled Material Icons font, by ligature name ("check_circle") or code point.
Text {
    id: icon

    property string name
    property int codePoint: 0
    property int size: 20

    text: icon.codePoint > 0 ? String.fromCodePoint(icon.codePoint) : icon.name
    textFormat: Text.PlainText
    color: AppTheme.textPrimary
    font.family: AppTheme.iconFamily
    font.pixelSize: icon.size
    width: icon.size
    height: icon.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
