import QtQuick
import QtQuick.Controls
import Lumivast

// "Confirm Upload" (420 wide): the photo count, the destination, the quality radios, the credits
// and, when they do not suffice, what is needed and why. It answers exactly once per opening:
// true for "Upload", false for "Cancel", a press outside or Escape.
ModalDialog {
    id: dialog

    property string destination
    property var pendingCallback: null
    property bool answered: true

    /// Opens the dialog and hands the answer to `callback`.
    function ask(photoCount, credits, destinationLabel, callback) {
        confirmation.reloadTier();
        confirmation.photoCount = photoCount;
        confirmation.credits = credits;
        dialog.destination = destinationLabel;
        dialog.pendingCallback = callback;
        dialog.answered = false;
        dialog.open();
    }
    function finish(confirmed) {
        if (dialog.answered)
            return;
        dialog.answered = true;
        const callback = dialog.pendingCallback;
        dialog.pendingCallback = null;
        dialog.close();
        if (typeof callback === "function")
            callback(confirmed);
    }

    title: "Confirm Upload"
    initialFocus: cancelButton
    accessibleDescription: confirmation.shortfallMessage

    onClosed: dialog.finish(false)

    UploadConfirmation {
        id: confirmation
    }

    contentItem: Column {
        spacing: AppSpacing.md

        SummaryRow {
            label: "Photos"
            value: confirmation.photoCount
        }
        SummaryRow {
            objectName: "destinationRow"
            label: "Folder"
            value: dialog.destination
        }
        InlineQualityRadios {
            choices: confirmation.choices
            currentTier: confirmation.tier
            onTierSelected: tier => confirmation.setTier(tier)
        }
        SummaryRow {
            label: "Credits available"
            value: confirmation.credits
            valueColor: confirmation.enough ? AppTheme.textPrimary : AppTheme.error
        }
        SummaryRow {
            visible: !confirmation.enough
            label: "Credits needed"
            value: confirmation.creditsNeeded
            valueColor: AppTheme.error
        }
        AccessibleText {
            objectName: "shortfallMessage"
            width: parent.width
            visible: !confirmation.enough
            text: confirmation.shortfallMessage
            wrapMode: Text.WordWrap
            color: AppTheme.error
            role: AppText.BodySmall
        }
        Row {
            width: parent.width
            spacing: AppSpacing.md

            UploadButton {
                id: cancelButton
                objectName: "cancelButton"
                width: (parent.width - parent.spacing) / 2
                text: "Cancel"
                action: () => dialog.finish(false)
            }
            UploadButton {
                objectName: "uploadButton"
                width: (parent.width - parent.spacing) / 2
                primary: true
                enabled: confirmation.enough
                text: "Upload"
                action: () => dialog.finish(true)
            }
        }
    }

    component SummaryRow: Item {
        id: summaryRow

        property string label
        property string value
        property color valueColor: AppTheme.textPrimary

        width: parent ? parent.width : 0
        height: visible ? 24 : 0
        Accessible.role: Accessible.StaticText
        Accessible.name: summaryRow.label + ": " + summaryRow.value

        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: summaryRow.label
            color: AppTheme.textSecondary
        }
        AppText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width * 0.6)
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            text: summaryRow.value
            color: summaryRow.valueColor
            font.weight: Font.DemiBold
        }
    }
}
