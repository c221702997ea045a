import QtQuick
import Lumivast

// The viewer's top bar over a dark fade: the close button and the "3 / 40" counter.
Item {
    id: bar

    property FullScreenViewerController viewer

    height: 72
    opacity: bar.viewer.showUi ? 1 : 0
    visible: opacity > 0
    enabled: bar.viewer.showUi

    Behavior on opacity  {
        NumberAnimation {
            duration: 200
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop {
                position: 0
                color: AppTheme.scrimStrong
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }

    Pressable {
        id: close
        objectName: "viewerClose"
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.md
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        text: "Close viewer"
        focusRingRadius: 20
        action: () => bar.viewer.close()

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: close.hovered ? AppTheme.tint(AppTheme.textPrimary, AppTheme.tintBorder) : AppTheme.tint(AppTheme.textPrimary, AppTheme.tintMedium)

            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 22
                color: "white"
            }
        }
    }

    AccessibleText {
        objectName: "viewerCounter"
        anchors.centerIn: parent
        text: bar.viewer.counterText
        color: "white"
        font.pixelSize: AppTheme.fontTitle
        font.weight: Font.DemiBold
    }
}
