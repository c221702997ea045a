import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivast

// "Not enough photos": slides and fades in over the blurred page. "Buy Photos" closes it and
// opens the plan route for a photo pack; "Cancel", Escape or a press outside close it.
AppPopup {
    id: card

    property int credits: 0
    /// What lies under the card, blurred while it is open.
    property Item blurSource: null

    function show(remaining) {
        card.credits = remaining;
        card.open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 2 * AppSpacing.lg)
    modal: true
    focus: true
    padding: AppSpacing.lg
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    accessibleName: "Not enough photos"
    accessibleDescription: needText.text

    onOpened: cancelButton.forceActiveFocus()

    Overlay.modal: Item {
        FastBlur {
            anchors.fill: parent
            visible: card.blurSource !== null
            source: card.blurSource
            radius: 32
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0.03, 0.03, 0.03, 0.6)
        }
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 300
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "y"
                from: card.y + 40
                duration: 300
                easing.type: Easing.OutCubic
            }
        }
    }

    background: Rectangle {
        color: AppTheme.surfaceRaised
        radius: AppRadius.xl
        border.width: 1
        border.color: AppTheme.outline
    }

    contentItem: Column {
        spacing: AppSpacing.md

        AccessibleText {
            text: "Not enough photos"
            color: AppTheme.textPrimary
            font.family: AppTheme.displayFamily
            font.weight: AppTheme.displayWeight
            font.pixelSize: AppTheme.fontDialogTitle
        }
        AccessibleText {
            id: needText
            objectName: "needText"
            text: "Need 1 · You have " + card.credits
            color: AppTheme.error
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.DemiBold
        }
        AccessibleText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Buy a photo pack to continue. Photos never expire and each photo is stored for 90 days after upload."
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
        }
        Row {
            width: parent.width
            spacing: AppSpacing.md

            UploadButton {
                id: cancelButton
                objectName: "cancelButton"
                width: (parent.width - parent.spacing) / 2
                text: "Cancel"
                action: () => card.close()
            }
            UploadButton {
                objectName: "buyPhotosButton"
                width: (parent.width - parent.spacing) / 2
                primary: true
                text: "Buy Photos"
                action: () => {
                    card.close();
                    Navigator.push(Routes.premium, {
                            "type": "addon"
                        });
                }
            }
        }
    }
}
