import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivast

// "Not enough photos": slides and fades in over the blurred page. "Buy Photos" closes it and
// opens the plan route for a photo pack; "Cancel", Escape or a press outside close it.
ModalDialog {
    id: card

    property int credits: 0
    /// What lies under the card, blurred while it is open.
    property Item blurSource: null

    function show(remaining) {
        card.credits = remaining;
        card.open();
    }

    title: "Not enough photos"
    initialFocus: cancelButton
    maximumWidth: 400
    entrance: ModalDialog.Rise
    entranceDuration: 300
    accessibleDescription: needText.text

    // The page shows through, blurred, instead of the plain barrier.
    Overlay.modal: Item {
        FastBlur {
            anchors.fill: parent
            visible: card.blurSource !== null
            source: card.blurSource
            radius: 32
        }
        Rectangle {
            anchors.fill: parent
            color: card.barrierColor
        }
    }

    contentItem: Column {
        spacing: AppSpacing.md

        AccessibleText {
            id: needText
            objectName: "needText"
            text: "Need 1 · You have " + card.credits
            color: AppTheme.error
            font.weight: Font.DemiBold
        }
        AccessibleText {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Buy a photo pack to continue. Photos never expire and each photo is stored for 90 days after upload."
            color: AppTheme.textSecondary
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
