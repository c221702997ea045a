import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// One toast: accent circle with the kind's icon, optional title, message (two lines at most)
// and ×. Slides in from the right, leaves upwards; swiping it up closes it early. A screen
// reader finds it as an alert named by its title (or its message when it has none).
Item {
    id: card

    required property int toastId
    required property int kind
    required property string title
    required property string message
    required property bool closing

    property Item backdrop: null
    property real backdropX: 0
    property real backdropY: 0

    readonly property color accent: AppTheme.toastAccents[card.kind]
    property real shownAmount: 0
    property real dragOffset: 0

    objectName: "toast"
    height: frame.height
    opacity: card.shownAmount
    Accessible.role: Accessible.AlertMessage
    Accessible.name: card.title !== "" ? card.title : card.message
    Accessible.description: card.title !== "" ? card.message : ""

    transform: Translate {
        x: card.closing ? 0 : (1 - card.shownAmount) * 40
        y: Math.min(0, card.dragOffset) - (card.closing ? (1 - card.shownAmount) * 24 : 0)
    }

    Component.onCompleted: card.shownAmount = 1
    onClosingChanged: {
        if (card.closing)
            card.shownAmount = 0
    }

    Behavior on shownAmount {
        NumberAnimation {
            duration: AppTheme.toastDuration
            easing.type: Easing.OutCubic
        }
    }

    // Blur of what lies behind the card, clipped to its rounded shape.
    Item {
        id: blurred
        anchors.fill: frame
        visible: false
        ShaderEffectSource {
            id: behind
            anchors.fill: parent
            sourceItem: card.backdrop
            sourceRect: Qt.rect(card.backdropX + card.x, card.backdropY + card.y, card.width, card.height)
            visible: false
        }
        FastBlur {
            anchors.fill: parent
            source: behind
            radius: 32
        }
    }
    Rectangle {
        id: mask
        anchors.fill: frame
        radius: frame.radius
        visible: false
    }
    OpacityMask {
        anchors.fill: frame
        source: blurred
        maskSource: mask
        visible: card.backdrop !== null
    }

    Rectangle {
        id: frame
        width: card.width
        height: Math.max(64, row.implicitHeight + 2 * 14)
        radius: AppRadius.md
        color: AppTheme.toastCard
        border.width: 1
        border.color: AppTheme.tint(card.accent, AppTheme.tintMedium)

        Row {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 14
            anchors.rightMargin: 10
            spacing: 12

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 18
                color: AppTheme.tint(card.accent, AppTheme.tintSoft)

                Icon {
                    anchors.centerIn: parent
                    name: AppTheme.toastIcons[card.kind]
                    size: 20
                    color: card.accent
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 36 - closeButton.width - 2 * row.spacing
                spacing: 2

                AppText {
                    objectName: "toastTitle"
                    width: parent.width
                    visible: card.title !== ""
                    text: card.title
                    color: AppTheme.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    objectName: "toastMessage"
                    width: parent.width
                    text: card.message
                    color: AppTheme.toastMessage
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }

            Pressable {
                id: closeButton
                objectName: "toastClose"
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                text: "Close"
                focusRingRadius: 14
                action: () => AppToast.dismiss(card.toastId)

                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 18
                    color: closeButton.hovered || closeButton.activeFocus ? AppTheme.textPrimary : AppTheme.textMuted
                }
            }
        }

        DragHandler {
            id: swipe
            target: null
            xAxis.enabled: false
            onTranslationChanged: card.dragOffset = swipe.translation.y
            onActiveChanged: {
                if (swipe.active)
                    return
                if (card.dragOffset < -30)
                    AppToast.dismiss(card.toastId)
                else
                    card.dragOffset = 0
            }
        }
    }
}
