import QtQuick
import QtQuick.Controls
import Lumivast

// "Upload Summary": the quality radios, the count, the cost per photo and the credits needed,
// then either a red banner with "BUY PHOTOS" or the credits left after the upload. "Confirm
// Upload" closes the dialog and then runs `confirmed`.
AppPopup {
    id: dialog

    signal confirmed

    /// Opens the summary for `photoCount` photos and `credits` credits.
    function show(photoCount, credits) {
        confirmation.reloadTier();
        confirmation.photoCount = photoCount;
        confirmation.credits = credits;
        dialog.open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, (parent ? parent.width : 440) - 2 * AppSpacing.lg)
    modal: true
    focus: true
    padding: AppSpacing.lg
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    accessibleName: "Upload Summary"
    accessibleDescription: confirmation.summaryBanner !== "" ? confirmation.summaryBanner : confirmation.availableLine

    onOpened: closeButton.forceActiveFocus()

    Overlay.modal: Rectangle {
        color: Qt.rgba(0.03, 0.03, 0.03, 0.85)
    }

    UploadConfirmation {
        id: confirmation
        objectName: "summaryConfirmation"
    }

    background: Rectangle {
        color: AppTheme.surfaceRaised
        radius: AppRadius.xl
        border.width: 1
        border.color: AppTheme.outline
    }

    contentItem: Column {
        spacing: AppSpacing.md

        Item {
            width: parent.width
            height: 40

            AccessibleText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Upload Summary"
                color: AppTheme.textPrimary
                font.family: AppTheme.displayFamily
                font.weight: AppTheme.displayWeight
                font.pixelSize: AppTheme.fontDialogTitle
            }
            UploadButton {
                id: closeButton
                objectName: "closeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                icon: "close"
                Accessible.name: "Close"
                action: () => dialog.close()
            }
        }
        InlineQualityRadios {
            objectName: "summaryQuality"
            choices: confirmation.choices
            currentTier: confirmation.tier
            onTierSelected: tier => confirmation.setTier(tier)
        }
        Line {
            visible: confirmation.photoCount > 0
            label: "Photos × " + confirmation.photoCount
            value: confirmation.imagesText
        }
        Line {
            label: "Cost per photo"
            value: confirmation.costPerPhotoText
        }
        Line {
            label: "Credits needed"
            value: confirmation.creditsNeeded
        }
        Rectangle {
            objectName: "creditBanner"
            width: parent.width
            visible: confirmation.summaryBanner !== ""
            height: visible ? bannerColumn.implicitHeight + 2 * AppSpacing.sm : 0
            radius: AppRadius.md
            color: Qt.rgba(1, 0.37, 0.34, 0.1)
            border.width: 1
            border.color: Qt.rgba(1, 0.37, 0.34, 0.4)

            Column {
                id: bannerColumn
                anchors.fill: parent
                anchors.margins: AppSpacing.sm
                spacing: AppSpacing.sm

                AccessibleText {
                    objectName: "bannerText"
                    width: parent.width
                    text: confirmation.summaryBanner
                    wrapMode: Text.WordWrap
                    color: AppTheme.error
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontBodySmall
                }
                UploadButton {
                    objectName: "buyPhotosButton"
                    danger: true
                    text: "BUY PHOTOS"
                    action: () => {
                        dialog.close();
                        Navigator.push(Routes.premium, {});
                    }
                }
            }
        }
        AccessibleText {
            objectName: "availableLine"
            width: parent.width
            visible: confirmation.summaryBanner === ""
            text: confirmation.availableLine
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBodySmall
        }
        UploadButton {
            objectName: "confirmUploadButton"
            width: parent.width
            primary: true
            enabled: confirmation.canConfirm
            text: "Confirm Upload"
            action: () => {
                dialog.close();
                dialog.confirmed();
            }
        }
    }

    component Line: Item {
        id: line

        property string label
        property string value

        width: parent ? parent.width : 0
        height: visible ? 24 : 0
        Accessible.role: Accessible.StaticText
        Accessible.name: line.label + ": " + line.value

        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: line.label
            color: AppTheme.textSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
        }
        Text {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: line.value
            color: AppTheme.textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.DemiBold
        }
    }
}
