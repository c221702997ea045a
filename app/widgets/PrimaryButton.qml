import QtQuick
import Lumivast

// The main call to action: a gradient pill with a black bold label and optional icon, a soft
// pulsing glow behind it, and a shrink on press. While busy it shows a small spinner instead of
// its content and ignores clicks and keys.
Pressable {
    id: root

    property Gradient gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: AppTheme.gradientStart
        }
        GradientStop {
            position: 1
            color: AppTheme.gradientEnd
        }
    }
    property real radius: AppRadius.pill
    /// A Material Icons name, or `iconComponent` for any other element.
    property string icon
    property Component iconComponent: null
    property bool iconAfterLabel: false

    implicitWidth: content.implicitWidth + 2 * AppSpacing.lg
    implicitHeight: AppTheme.buttonHeight
    handlesMouse: false
    focusRingRadius: Math.min(root.radius, root.height / 2)
    Accessible.description: root.busy ? "Busy" : ""

    GradientPulseGlow {
        anchors.fill: parent
        cornerRadius: root.radius
        running: root.visible && root.enabled
        visible: root.enabled
    }

    TapScale {
        anchors.fill: parent
        pressedScale: root.busy ? 1 : AppTheme.tapScale
        action: root.activate

        Rectangle {
            width: root.width
            height: root.height
            radius: Math.min(root.radius, height / 2)
            gradient: root.enabled ? root.gradient : null
            color: AppTheme.buttonDisabled

            Row {
                id: content
                anchors.centerIn: parent
                spacing: AppSpacing.sm
                visible: !root.busy
                layoutDirection: root.iconAfterLabel ? Qt.RightToLeft : Qt.LeftToRight

                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    active: root.iconComponent !== null || root.icon !== ""
                    sourceComponent: root.iconComponent !== null ? root.iconComponent : namedIcon
                }
                AppText {
                    objectName: "label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.text
                    color: root.enabled ? AppTheme.textOnPrimary : AppTheme.buttonDisabledText
                    font.bold: true
                }
            }

            ProgressRing {
                objectName: "spinner"
                anchors.centerIn: parent
                width: 20
                height: 20
                color: AppTheme.secondary
                visible: root.busy
            }
        }
    }

    Component {
        id: namedIcon
        Icon {
            name: root.icon
            size: 18
            color: root.enabled ? AppTheme.textOnPrimary : AppTheme.buttonDisabledText
        }
    }
}
