import QtQuick
import Lumivast

// A compact tier choice: the label and its credit cost ("1×"). A radio button to keyboards and
// screen readers.
FocusScope {
    id: pill

    property string label
    property string cost
    property bool selected: false
    property var action: null

    function activate() {
        if (typeof pill.action === "function")
            pill.action();
    }

    implicitWidth: row.implicitWidth + 2 * AppSpacing.md
    implicitHeight: 36
    activeFocusOnTab: true

    Accessible.role: Accessible.RadioButton
    Accessible.name: pill.label + ", " + pill.cost
    Accessible.checkable: true
    Accessible.checked: pill.selected
    Accessible.onPressAction: pill.activate()
    Keys.onReturnPressed: pill.activate()
    Keys.onEnterPressed: pill.activate()
    Keys.onSpacePressed: pill.activate()

    Rectangle {
        anchors.fill: parent
        radius: AppRadius.pill
        color: pill.selected ? AppTheme.primarySoft : hover.hovered ? AppTheme.surfaceRaised : AppTheme.surface
        border.width: 1
        border.color: pill.selected ? AppTheme.primary : AppTheme.outline
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: AppRadius.pill
        color: "transparent"
        border.width: 2
        border.color: AppTheme.secondary
        visible: pill.activeFocus
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: AppSpacing.xs

        AppText {
            text: pill.label
            color: pill.selected ? AppTheme.primary : AppTheme.textPrimary
            role: AppText.BodySmall
            font.weight: Font.DemiBold
        }
        AppText {
            text: pill.cost
            color: AppTheme.textSecondary
            role: AppText.BodySmall
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: {
            pill.forceActiveFocus(Qt.MouseFocusReason);
            pill.activate();
        }
    }
}
