import QtQuick
import QtQuick.Controls
import Lumivast

// The bar over a shell screen: the group search on the left, the given element on the right.
Rectangle {
    id: bar

    default property alias trailing: trailingSlot.data
    readonly property alias searchField: field

    /// Every edit of the search text.
    signal searchEdited(string query)

    implicitHeight: 72
    height: 72
    color: AppTheme.background

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.divider
    }

    TextField {
        id: field
        objectName: "searchField"
        anchors.left: parent.left
        anchors.leftMargin: AppSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        width: 320
        height: 36
        leftPadding: 36
        rightPadding: AppSpacing.sm + 4
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        placeholderText: "Search groups..."
        Accessible.name: "Search groups"
        Accessible.searchEdit: true
        placeholderTextColor: AppTheme.textMuted
        color: AppTheme.textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.fontBodySmall
        selectByMouse: true
        onTextEdited: bar.searchEdited(field.text)

        background: Rectangle {
            radius: AppRadius.sm + 2
            color: AppTheme.fieldFill
            border.width: 1
            border.color: field.activeFocus ? Qt.rgba(0, 0.83, 1, 0.5) : AppTheme.outline
        }

        Icon {
            anchors.left: parent.left
            anchors.leftMargin: AppSpacing.sm + 4
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: AppTheme.textMuted
        }
    }

    Row {
        id: trailingSlot
        objectName: "trailingSlot"
        anchors.right: parent.right
        anchors.rightMargin: AppSpacing.lg
        anchors.verticalCenter: parent.verticalCenter
        spacing: AppSpacing.sm
    }
}
