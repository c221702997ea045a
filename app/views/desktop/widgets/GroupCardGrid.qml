import QtQuick
import QtQuick.Controls
import Lumivast

// The dashboard's groups as cards in columns at most 360 wide, 18 apart, each card 0.92 times as
// wide as high, below the given summary. Arrow keys move between cards; Tab goes from a card to
// its actions. With nothing to list it shows the empty state.
GridView {
    id: grid

    /// Drawn above the cards and scrolled with them.
    property Component summary: null
    readonly property int gap: 18
    readonly property int columns: Math.max(1, Math.ceil((grid.width) / (360 + grid.gap)))
    readonly property real cardWidth: grid.cellWidth - grid.gap
    /// The upload engine is busy: the cards' "Upload" buttons wait.
    property bool uploadBusy: false

    /// The owner asked to delete a group.
    signal deleteRequested(string groupId, string name)
    /// The user asked to open a group's page.
    signal openRequested(string groupId)
    /// The owner asked to upload photos to a group.
    signal uploadRequested(string groupId)
    /// The owner asked to open a group's settings.
    signal settingsRequested(string groupId)

    /// Moves the keyboard to the card at `index`, if there is one.
    function focusCard(index) {
        if (index < 0 || index >= grid.count)
            return;
        grid.currentIndex = index;
        grid.positionViewAtIndex(index, GridView.Contain);
        const item = grid.itemAtIndex(index);
        if (item)
            item.takeFocus();
    }

    clip: true
    cellWidth: grid.width / grid.columns
    cellHeight: grid.cardWidth / 0.92 + grid.gap
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: false
    activeFocusOnTab: false
    ScrollBar.vertical: ScrollBar {
    }
    Accessible.role: Accessible.List
    Accessible.name: "Events"

    header: Column {
        width: grid.width - grid.gap
        spacing: AppSpacing.lg
        bottomPadding: AppSpacing.md

        Loader {
            width: parent.width
            sourceComponent: grid.summary
        }

        Row {
            objectName: "eventsHeader"
            visible: grid.count > 0
            spacing: AppSpacing.sm

            AccessibleText {
                anchors.verticalCenter: parent.verticalCenter
                text: "EVENTS"
                color: AppTheme.textSecondary
                role: AppText.BodySmall
                font.weight: Font.Bold
                font.letterSpacing: 1.5
                Accessible.role: Accessible.Heading
                Accessible.name: "Events, " + grid.count
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(22, countText.implicitWidth + AppSpacing.sm * 2)
                height: 20
                radius: AppRadius.pill
                color: AppTheme.primarySoft

                AppText {
                    id: countText
                    objectName: "eventsCount"
                    anchors.centerIn: parent
                    text: grid.count
                    color: AppTheme.primary
                    role: AppText.Caption
                    font.weight: Font.Bold
                }
            }
        }

        EmptyStateWidget {
            objectName: "emptyState"
            visible: grid.count === 0
            width: parent.width
            height: implicitHeight + AppSpacing.xl * 2
            icon: "photo_camera"
            title: "No groups yet"
            message: "Create your first event to get started"
        }
    }

    delegate: Item {
        id: cell

        required property int index
        required property string groupId
        required property string name
        required property string avatarUrl
        required property bool isPublic
        required property string createdText
        required property string photoCountText
        required property string memberCountText
        required property bool isOwner
        required property string accessibleSummary
        required property bool isUploadTarget
        required property string uploadStateText
        required property string inviteCode

        width: grid.cellWidth
        height: grid.cellHeight
        activeFocusOnTab: false

        function takeFocus() {
            card.forceActiveFocus(Qt.TabFocusReason);
        }

        GroupCard {
            id: card
            objectName: "groupCard"
            width: grid.cardWidth
            height: grid.cardWidth / 0.92
            groupId: cell.groupId
            name: cell.name
            avatarUrl: cell.avatarUrl
            isPublic: cell.isPublic
            createdText: cell.createdText
            photoCountText: cell.photoCountText
            memberCountText: cell.memberCountText
            isOwner: cell.isOwner
            accessibleSummary: cell.accessibleSummary
            isUploadTarget: cell.isUploadTarget
            uploadStateText: cell.uploadStateText
            inviteCode: cell.inviteCode
            uploadBusy: grid.uploadBusy
            onUploadRequested: grid.uploadRequested(cell.groupId)
            onDeleteRequested: grid.deleteRequested(cell.groupId, cell.name)
            onOpenRequested: grid.openRequested(cell.groupId)
            onSettingsRequested: grid.settingsRequested(cell.groupId)
            onActiveFocusChanged: {
                if (card.activeFocus)
                    grid.currentIndex = cell.index;
            }

            Keys.onLeftPressed: grid.focusCard(cell.index - 1)
            Keys.onRightPressed: grid.focusCard(cell.index + 1)
            Keys.onUpPressed: grid.focusCard(cell.index - grid.columns)
            Keys.onDownPressed: grid.focusCard(cell.index + grid.columns)
        }
    }
}
