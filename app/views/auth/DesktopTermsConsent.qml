import QtQuick
import Lumivast

// The consent row: a checkbox and the sentence with its two legal links. A click on the box or on
// the sentence outside the links toggles the consent. The sentence is laid out word by word so
// that each link is a control of its own, in the Tab order after the box.
Row {
    id: row

    property bool accepted: false
    property string termsUrl
    property string privacyUrl

    signal toggled(bool value)
    signal legalLinkActivated(string url)

    spacing: AppSpacing.sm

    Pressable {
        id: box
        objectName: "termsCheckbox"
        y: 1
        width: 20
        height: 20
        checkable: true
        checked: row.accepted
        text: "I have read and agree to the Terms of Service and Privacy Policy."
        focusRingRadius: 5
        action: () => row.toggled(!row.accepted)

        Rectangle {
            anchors.fill: parent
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
        }
    }

    Item {
        id: sentence
        objectName: "termsSentence"
        width: row.width - box.width - row.spacing
        height: words.implicitHeight

        // A larger target for the mouse; keyboard and screen readers use the check box itself.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            Accessible.ignored: true
            onClicked: row.toggled(!row.accepted)
        }

        FontMetrics {
            id: metrics
            font.pixelSize: AppTheme.fontBodySmall
        }

        Flow {
            id: words
            width: parent.width
            spacing: metrics.advanceWidth(" ")

            Repeater {
                model: ["I", "have", "read", "and", "agree", "to", "the"]

                Word {
                    required property string modelData
                    text: modelData
                }
            }
            TextLink {
                objectName: "termsLink"
                text: "Terms of Service"
                color: AppTheme.primary
                action: () => row.legalLinkActivated(row.termsUrl)
            }
            Word {
                text: "and"
            }
            Row {
                TextLink {
                    objectName: "privacyLink"
                    text: "Privacy Policy"
                    color: AppTheme.primary
                    action: () => row.legalLinkActivated(row.privacyUrl)
                }
                Word {
                    text: "."
                }
            }
        }
    }

    component Word: AppText {
        color: AppTheme.textSecondary
        role: AppText.BodySmall
    }
}
