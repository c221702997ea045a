import QtQuick
import QtQuick.Controls
import Lumivast

// The code step: six boxes, verify, the resend countdown and the way back to the phone step.
Column {
    id: step

    property var routeArguments: ({})
    readonly property OtpController controller: controller
    readonly property alias otpInput: otpInput

    signal back

    spacing: AppSpacing.lg

    OtpController {
        id: controller
    }

    Component.onCompleted: {
        controller.onInit(step.routeArguments)
        otpInput.input.forceActiveFocus()
    }
    Component.onDestruction: controller.onClose()
    // The step gets the keyboard once its cross-fade has brought it in.
    StackView.onActivated: otpInput.input.forceActiveFocus()

    Column {
        width: parent.width
        spacing: AppSpacing.sm

        AccessibleText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "VERIFY YOUR NUMBER"
            color: AppTheme.textPrimary
            display: true
            font.pixelSize: 28
            font.letterSpacing: 2
            Accessible.role: Accessible.Heading
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            AccessibleText {
                text: "Code sent to "
                color: AppTheme.textSecondary
            }
            GradientText {
                objectName: "otpPhone"
                text: controller.phone
                font.pixelSize: AppTheme.fontBody
                font.weight: Font.DemiBold
            }
        }
        AccessibleText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "via WhatsApp"
            color: AppTheme.textSecondary
        }
    }

    OtpInput {
        id: otpInput
        objectName: "otpInput"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 300
        onTextChanged: controller.code = otpInput.text
        onCompleted: code => controller.verifyOtp(code)
    }

    AccessibleText {
        objectName: "otpError"
        width: parent.width
        visible: controller.error !== ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: controller.error
        color: AppTheme.error
        role: AppText.BodySmall
        Accessible.role: Accessible.AlertMessage
    }

    PrimaryButton {
        objectName: "verifyButton"
        width: parent.width
        height: 48
        text: "VERIFY CODE"
        busy: controller.isVerifying
        action: () => controller.verifyOtp(otpInput.text)
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: controller.countdown > 0
        spacing: AppSpacing.xs

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "schedule"
            size: 16
            color: AppTheme.textMuted
        }
        AccessibleText {
            objectName: "countdownText"
            anchors.verticalCenter: parent.verticalCenter
            text: "Resend in " + controller.countdownText
            color: AppTheme.textMuted
            role: AppText.BodySmall
        }
    }

    Item {
        width: parent.width
        height: 24

        TextLink {
            objectName: "backLink"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "← Back to phone"
            Accessible.name: "Back to phone"
            color: AppTheme.textSecondary
            hoverColor: AppTheme.textPrimary
            action: () => {
                if (controller.canGoBack)
                    step.back()
            }
        }

        TextLink {
            objectName: "resendLink"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: controller.countdown === 0 && !controller.isResending
            text: "Resend OTP"
            color: AppTheme.primary
            font.weight: Font.DemiBold
            action: () => controller.resendOtp()
        }

        ProgressRing {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            visible: controller.isResending
            Accessible.role: Accessible.StaticText
            Accessible.name: "Sending a new code"
        }
    }
}
