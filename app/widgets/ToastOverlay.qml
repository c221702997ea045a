import QtQuick
import Lumivast

// The layer that shows AppToast's live toasts at the top right, over everything. Give it the
// item drawn behind it (same geometry) as `backdrop` to blur that under the cards.
Item {
    id: overlay

    property Item backdrop: null

    Column {
        id: stack
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: AppSpacing.md
        anchors.rightMargin: AppSpacing.md
        width: Math.min(AppTheme.toastWidth, overlay.width - 2 * AppSpacing.md)
        spacing: AppSpacing.sm

        move: Transition {
            NumberAnimation {
                property: "y"
                duration: AppTheme.toastDuration
                easing.type: Easing.OutCubic
            }
        }

        Repeater {
            model: AppToast

            ToastCard {
                width: stack.width
                backdrop: overlay.backdrop
                backdropX: stack.x
                backdropY: stack.y
            }
        }
    }
}
