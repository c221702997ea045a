import QtQuick
import Lumivast

// One quality tier as a selectable card: label, "DEFAULT" badge, description and subtitle.
// A radio button to keyboards and screen readers.
FocusScope {
    id: card

    property string label
    property string description
    property string subtitle
    property bool isDefault: false
    property bool selected: false
    property var action: null

    function activate() {
        if (typeof card.action === "function")
            card.action();
    }

    implicitWidth: 280
    implicitHeight: body.implicitHeight + 2 * AppSpacing.md
    activeFocusOnTab: true

    Accessible.role: Accessible.RadioButton
    Accessible.name: card.label + ", " + card.description + ", " + card.subtitle
    Accessible.checkable: true
    Accessible.checked: card.selected
    Accessible.onPressAction: card.activate()
    Keys.onReturnPressed: card.activate()
    Keys.onEnterPressed: card.activate()
    Keys.onSpacePressed: card.activate()

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.lg
        color: card.selected ? AppTheme.primaryWash : hover.hovered ? AppTheme.surfaceRaised : AppTheme.surface
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? AppTheme.primary : AppTheme.outline
    }
    Rectangle {
        // Focus ring, outside the card's own border.
        anchors.fill: parent
        anchors.margins: -4
        radius: AppRadius.lg + 4
        color: "transparent"
        border.width: 2
        border.color: AppTheme.secondary
        visible: card.activeFocus
    }

    Column {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppSpacing.md
        spacing: AppSpacing.xs

        Row {
            spacing: AppSpacing.sm

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: card.selected ? "radio_button_checked" : "radio_button_unchecked"
                size: 20
                color: card.selected ? AppTheme.primary : AppTheme.textMuted
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: card.label
                color: AppTheme.textPrimary
                role: AppText.Title
                font.weight: Font.DemiBold
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: card.isDefault
                width: badge.implicitWidth + 2 * AppSpacing.sm
                height: badge.implicitHeight + AppSpacing.xs
                radius: AppRadius.pill
                color: AppTheme.tint(AppTheme.secondary, AppTheme.tintMedium)

                AppText {
                    id: badge
                    anchors.centerIn: parent
                    text: "DEFAULT"
                    color: AppTheme.secondary
                    font.pixelSize: AppTheme.fontCaption - 2
                    font.weight: Font.Bold
                }
            }
        }
        AppText {
            text: card.description
            color: AppTheme.textPrimary
        }
        AppText {
            width: parent.width
            text: card.subtitle
            color: AppTheme.textSecondary
            role: AppText.BodySmall
            wrapMode: Text.Wrap
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: {
            card.forceActiveFocus(Qt.MouseFocusReason);
            card.activate();
        }
    }
}
