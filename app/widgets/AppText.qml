import QtQuick
import Lumivast

// Text in the app's type. `role` picks the size from the theme's scale and the family with it, so
// no screen names a font; a piece that needs an odd size still sets `font.pixelSize`. It shows
// plain text unless a piece asks otherwise: names, file names and messages from outside are never
// read as markup.
Text {
    id: label

    enum Role {
        Caption,
        BodySmall,
        Body,
        Title,
        Headline,
        Heading
    }

    property int role: AppText.Body
    /// In the display face (headings, big numbers) instead of the body face.
    property bool display: false

    color: AppTheme.textPrimary
    textFormat: Text.PlainText
    font.family: label.display ? AppTheme.displayFamily : AppTheme.fontFamily
    font.pixelSize: AppTheme.fontSizes[label.role]
}
