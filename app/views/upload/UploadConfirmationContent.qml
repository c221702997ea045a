import QtQuick
import QtQuick.Controls
import Lumivast

// "Upload Summary": the quality radios, the count, the cost per photo and the credits needed,
// then either a red banner with "BUY PHOTOS" or the credits left after the upload. "Confirm
// Upload" closes the dialog and then runs `confirmed`.
ModalDialog {
    id: dialog

    signal confirmed

    /// Opens the summary for `photoCount` photos and `credits` credits.
    function show(photoCount, credits) {
        confirmation.reloadTier();
        confirmation.photoCount = photoCount;
        confirmation.credits = credits;
        dialog.open();
    }

    title: "Upload Summary"
    closeButton: true
    initialFocus: dialog.headerCloseButton
    maximumWidth: 440
    accessibleDescription: confirmation.summaryBanner !== "" ? confirmation.summaryBanner : confirmation.availableLine

    UploadConfirmation {
        id: confirmation
        objectName: "summaryConfirmation"
    }

    contentItem: Column {
        spacing: AppSpacing.md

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
            color: AppTheme.tint(AppTheme.error, AppTheme.tintSubtle)
            border.width: 1
            border.color: AppTheme.errorBorder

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
                    role: AppText.BodySmall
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
            role: AppText.BodySmall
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

        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: line.label
            color: AppTheme.textSecondary
        }
        AppText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: line.value
            color: AppTheme.textPrimary
            font.weight: Font.DemiBold
        }
    }
}
