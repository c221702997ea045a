import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivast

// Sign-in: a centred card holding the phone step or the code step. Each step builds its own
// controller, so going back starts the phone step afresh. A focus scope, so that the route stack
// handing the page the keyboard passes it on to the step's own field.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    property bool showOtp: false
    property string otpPhone: ""

    function codeSentTo(number) {
        PendingOtpPhone.set(number)
        view.otpPhone = number
        view.showOtp = true
    }

    function backToPhone() {
        view.showOtp = false
    }

    onShowOtpChanged: steps.replace(view.showOtp ? otpStep : phoneStep)

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    RadialGradient {
        anchors.fill: parent
        horizontalOffset: view.width / 2
        verticalOffset: -view.height / 2
        horizontalRadius: view.width * 0.8
        verticalRadius: view.height * 0.8
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: AppTheme.primaryWash
            }
            GradientStop {
                position: 1.0
                color: "transparent"
            }
        }
    }

    Rectangle {
        id: card
        objectName: "authCard"
        anchors.centerIn: parent
        width: 440
        height: steps.currentItem ? steps.currentItem.implicitHeight + 2 * 40 : 0
        radius: AppRadius.xl
        color: AppTheme.surface
        border.color: AppTheme.outline
        border.width: 1

        Behavior on height {
            NumberAnimation {
                duration: 300
                easing.type: Easing.OutCubic
            }
        }

        StackView {
            id: steps
            anchors.fill: parent
            focus: true
            anchors.margins: 40
            clip: true
            initialItem: phoneStep

            replaceEnter: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 300
                }
            }
            replaceExit: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 300
                }
            }
        }
    }

    Component {
        id: phoneStep
        PhoneStep {
            onCodeSent: number => view.codeSentTo(number)
        }
    }

    Component {
        id: otpStep
        OtpStep {
            routeArguments: view.routeArguments
            onBack: view.backToPhone()
        }
    }
}
