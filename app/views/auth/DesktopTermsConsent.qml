import QtQuick
import Lumivast

// The consent row: a checkbox and the sentence with its two legal links. A click on the box or on
// the sentence outside the links toggles the consent.
Row {
    id: row

    property bool accepted: false
    property string termsUrl
    property string privacyUrl

    signal toggled(bool value)
    signal legalLinkActivated(string url)

    spacing: AppSpacing.sm

    Rectangle {
        id: box
        objectName: "termsCheckbox"
        y: 1
        width: 20
        height: 20
        radius: 5
        color: row.accepted ? AppTheme.primary : "transparent"
        border.color: row.accepted ? AppTheme.primary : AppTheme.textMuted
        border.width: 1.5

        Icon {
            anchors.centerIn: parent
            visible: row.accepted
            name: "check"
            size: 16
            color: AppTheme.checkboxTick
        }

        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: row.toggled(!row.accepted)
        }
    }

    Text {
        id: sentence
        objectName: "termsSentence"
        width: row.width - box.width - row.spacing
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
        color: AppTheme.textSecondary
        linkColor: AppTheme.primary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.fontBodySmall
        text: "I have read and agree to the <a href=\"terms\">Terms of Service</a> and <a href=\"privacy\">Privacy Policy</a>."
        onLinkActivated: link => row.legalLinkActivated(link === "terms" ? row.termsUrl : row.privacyUrl)

        TapHandler {
            onTapped: eventPoint => {
                if (sentence.linkAt(eventPoint.position.x, eventPoint.position.y) === "")
                    row.toggled(!row.accepted)
            }
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}
