import QtQuick
import QtQuick.Controls
import Lumivast

// The country list as a bottom sheet: opens at 70 % of the window, drags between 40 % and 90 %,
// filtered by name, dial code or ISO code. The keyboard starts in the search field, where Enter
// picks the first match; Down or Tab moves into the list, where Up and Down choose a row and
// Enter picks it; Escape closes.
ModalDialog {
    id: sheet

    property string selectedIsoCode
    property real heightFraction: 0.7
    readonly property alias model: countries
    readonly property alias searchField: search
    readonly property alias list: list

    signal picked(var country)

    title: "Select Country"
    displayTitle: false
    titleSize: AppTheme.fontHeadline
    headerCentered: true
    decoration: dragHandle
    placement: ModalDialog.Sheet
    height: parent ? parent.height * sheet.heightFraction : 0
    padding: 0
    bottomPadding: AppSpacing.md
    initialFocus: search
    barrierColor: AppTheme.scrim
    onAboutToShow: {
        sheet.heightFraction = 0.7
        search.text = ""
    }

    // Dragged up or down, it resizes between 40 % and 90 % of the window.
    Component {
        id: dragHandle

        Item {
            width: sheet.width
            height: AppSpacing.sm + 24

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: AppSpacing.sm + 10
                width: 40
                height: 4
                radius: 2
                color: AppTheme.dragHandle
            }

            MouseArea {
                property real startY: 0
                property real startFraction: 0

                anchors.fill: parent
                cursorShape: Qt.SizeVerCursor
                onPressed: mouse => {
                    startY = mapToItem(null, 0, mouse.y).y
                    startFraction = sheet.heightFraction
                }
                onPositionChanged: mouse => {
                    const y = mapToItem(null, 0, mouse.y).y
                    const fraction = startFraction - (y - startY) / sheet.parent.height
                    sheet.heightFraction = Math.max(0.4, Math.min(0.9, fraction))
                }
            }
        }
    }

    CountryListModel {
        id: countries
        query: search.text
    }

    contentItem: Column {
        spacing: AppSpacing.md

        TextField {
            id: search
            objectName: "countrySearch"
            x: AppSpacing.lg
            width: parent.width - 2 * AppSpacing.lg
            placeholderText: "Search country or code..."
            Accessible.name: search.placeholderText
            Accessible.searchEdit: true
            Keys.onDownPressed: list.forceActiveFocus()
            // Enter takes the first match; with none it does nothing.
            onAccepted: {
                if (countries.count > 0)
                    sheet.picked(countries.get(0))
            }
            color: AppTheme.textPrimary
            placeholderTextColor: AppTheme.textMuted
            font.pixelSize: AppTheme.fontBody
            leftPadding: 40
            background: Rectangle {
                radius: AppRadius.md
                color: AppTheme.fieldFill
                border.color: search.activeFocus ? AppTheme.fieldFocusBorder : AppTheme.fieldBorder
                border.width: 1

                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: AppSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    color: AppTheme.textMuted
                }
            }
        }

        ListView {
            id: list
            objectName: "countryList"
            width: parent.width
            height: parent.height - y
            clip: true
            model: countries
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            Accessible.role: Accessible.List
            Accessible.name: "Countries"

            delegate: Pressable {
                id: row

                required property int index
                required property string name
                required property string isoCode
                required property string dialCode

                readonly property bool isSelected: row.isoCode === sheet.selectedIsoCode

                width: ListView.view.width
                height: 48
                // The list is one Tab stop; the current row holds the keyboard inside it.
                activeFocusOnTab: false
                focus: ListView.isCurrentItem
                focusRingGap: -AppTheme.focusRingWidth
                text: row.name + ", +" + row.dialCode
                Accessible.role: Accessible.ListItem
                Accessible.selected: row.isSelected
                action: () => sheet.picked(countries.get(row.index))

                Rectangle {
                    anchors.fill: parent
                    color: row.isSelected ? AppTheme.primaryWash : row.hovered ? AppTheme.surfaceRaised : "transparent"
                }

                AppText {
                    anchors.left: parent.left
                    anchors.leftMargin: AppSpacing.lg
                    anchors.right: dial.left
                    anchors.rightMargin: AppSpacing.md
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.name
                    elide: Text.ElideRight
                    color: AppTheme.textPrimary
                    font.weight: row.isSelected ? Font.DemiBold : Font.Normal
                }
                AppText {
                    id: dial
                    anchors.right: parent.right
                    anchors.rightMargin: AppSpacing.lg
                    anchors.verticalCenter: parent.verticalCenter
                    text: "+" + row.dialCode
                    color: AppTheme.textSecondary
                }
            }
        }
    }
}
