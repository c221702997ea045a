import QtQuick
import QtQuick.Controls
import Lumivast

// The phone step: number with country, consent, and the button that sends the code.
Column {
    id: step

    readonly property AuthController controller: controller

    signal codeSent(string number)

    spacing: AppSpacing.lg

    AuthController {
        id: controller
        onCodeSent: number => step.codeSent(number)
    }

    Component.onCompleted: controller.onInit()
    // The number takes the keyboard whenever the step is shown (also after "Back to phone").
    StackView.onActivated: phoneField.input.forceActiveFocus()

    Column {
        width: parent.width
        spacing: AppSpacing.md

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            radius: AppRadius.md
            color: AppTheme.surfaceRaised
            border.color: AppTheme.outline

            Image {
                anchors.centerIn: parent
                width: 32
                height: 32
                sourceSize: Qt.size(64, 64)
                source: "qrc:/Lumivast/resources/logo.svg"
            }
        }

        GradientText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "LUMIVAST"
            display: true
            font.pixelSize: 32
            font.letterSpacing: 4
        }

        AccessibleText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Sign in to manage your events"
            color: AppTheme.textSecondary
        }
    }

    PhoneInputField {
        id: phoneField
        objectName: "phoneField"
        width: parent.width
        placeholderText: "Phone number"
        initialCountry: controller.countryCode
        text: controller.phone
        onEdited: (isoCode, dialCode, number) => controller.updatePhone(isoCode, dialCode, number)
        onCountryPicked: controller.countryChanged()
    }

    DesktopTermsConsent {
        objectName: "termsConsent"
        width: parent.width
        accepted: controller.termsAccepted
        termsUrl: controller.termsUrl
        privacyUrl: controller.privacyUrl
        onToggled: value => controller.toggleTerms(value)
        onLegalLinkActivated: url => controller.openLegal(url)
    }

    PrimaryButton {
        id: sendButton
        objectName: "sendButton"
        width: parent.width
        height: 48
        text: "Send OTP via"
        Accessible.name: "Send OTP via WhatsApp"
        iconAfterLabel: true
        iconComponent: whatsAppMark
        busy: controller.isLoading
        opacity: controller.termsAccepted ? 1 : 0.5
        action: () => controller.sendOtp()
    }

    Component {
        id: whatsAppMark
        WhatsAppMark {
            size: 20
        }
    }

    AccessibleText {
        objectName: "phoneError"
        width: parent.width
        visible: controller.error !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: controller.error
        color: AppTheme.error
        role: AppText.BodySmall
        Accessible.role: Accessible.AlertMessage
    }

    AccessibleText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "We'll send a 6-digit code via WhatsApp"
        color: AppTheme.textMuted
        role: AppText.Caption
    }
}
