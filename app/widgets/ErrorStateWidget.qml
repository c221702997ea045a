import QtQuick
import Lumivast

// A load that failed: an error icon with a pulsing red glow, the message and "Retry".
Item {
    id: root

    property string message
    property var retry: null

    signal retryClicked

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width, 400)
        spacing: AppSpacing.md

        PulseGlow {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            color: AppTheme.error

            Rectangle {
                width: 72
                height: 72
                radius: 36
                color: AppTheme.errorSoft

                Icon {
                    anchors.centerIn: parent
                    name: "error_outline"
                    size: 36
                    color: AppTheme.error
                }
            }
        }

        AccessibleText {
            width: column.width
            text: root.message
            color: AppTheme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        OutlinedButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Retry"
            icon: "refresh"
            action: function () {
                root.retryClicked()
                if (typeof root.retry === "function")
                    root.retry()
            }
        }
    }
}
