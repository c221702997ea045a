import QtQuick
import QtQuick.Controls
import Lumivast

// Every member of a group, 20 at a time, with a search. Rows offer only what the caller may do;
// each change is confirmed first. F5 or the refresh button reloads; Delete on a focused row asks
// to remove that member where the caller may; Escape goes back.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property AllMembersController controller: members

    function ask(kind, member) {
        const name = member.name !== "" ? member.name : "this member";
        if (kind === "promote") {
            confirm.title = "Give full access";
            confirm.message = "Allow " + name + " to view all photos and manage view-only members?";
            confirm.confirmLabel = "Give access";
            confirm.icon = "verified_user";
        } else if (kind === "demote") {
            confirm.title = "Set to view only";
            confirm.message = (member.name !== "" ? member.name : "This member") + " will only be able to see their face-matched photos.";
            confirm.confirmLabel = "Set view only";
            confirm.icon = "visibility";
        } else {
            confirm.title = "Remove member";
            confirm.message = "Remove " + name + " from the group? They can rejoin with the invite code.";
            confirm.confirmLabel = "Remove";
            confirm.icon = "person_remove";
        }
        const memberId = member.memberId;
        confirm.ask(confirmed => {
                if (!confirmed)
                    return;
                if (kind === "promote")
                    members.promoteToFullAccess(memberId);
                else if (kind === "demote")
                    members.demoteToViewOnly(memberId);
                else
                    members.removeMember(memberId);
            });
    }

    AllMembersController {
        id: members
    }

    Component.onCompleted: members.onInit(view.routeArguments)
    Component.onDestruction: members.onClose()
    StackView.onActivated: searchField.forceActiveFocus()
    Keys.onEscapePressed: Navigator.pop()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F5) {
            event.accepted = true;
            members.refreshMembers();
        }
    }

    DesktopContentWrapper {
        anchors.fill: parent
        maxWidth: 720

        LumivastAppBar {
            id: appBar
            anchors.left: parent.left
            anchors.right: parent.right
            title: "All Members"

            AppBarIconButton {
                objectName: "refreshButton"
                text: "Refresh"
                icon: "refresh"
                action: () => members.refreshMembers()
            }
        }

        DialogTextField {
            id: searchField
            objectName: "memberSearchField"
            anchors.top: appBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: AppSpacing.md
            leftPadding: 44
            rightPadding: 44
            placeholderText: "Search members..."
            Accessible.name: "Search members"
            text: members.searchText
            onTextEdited: members.searchText = searchField.text
            Keys.onDownPressed: list.forceActiveFocus()

            Icon {
                anchors.left: parent.left
                anchors.leftMargin: AppSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.textMuted
            }
            AppBarIconButton {
                objectName: "clearSearchButton"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                visible: searchField.text !== ""
                icon: "close"
                text: "Clear search"
                action: () => {
                    members.clearSearch();
                    searchField.forceActiveFocus();
                }
            }
        }

        ProgressRing {
            objectName: "searchProgress"
            anchors.top: searchField.bottom
            anchors.topMargin: AppSpacing.md
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            visible: members.searching
        }

        ShimmerList {
            anchors.top: searchField.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            anchors.margins: AppSpacing.md
            visible: members.loading
        }

        ErrorStateWidget {
            objectName: "membersError"
            anchors.centerIn: parent
            width: parent.width
            visible: !members.loading && members.error !== "" && members.members.length === 0
            message: members.error
            retry: () => members.refreshMembers()
        }

        Column {
            objectName: "membersEmpty"
            anchors.centerIn: parent
            spacing: AppSpacing.sm
            visible: !members.loading && !members.searching && members.error === "" && members.members.length === 0

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: searchField.text !== "" ? "search_off" : "group"
                size: 40
                color: AppTheme.textMuted
            }
            AccessibleText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: members.emptyText
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontBody
            }
        }

        ListView {
            id: list
            objectName: "memberList"
            anchors.top: searchField.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            anchors.margins: AppSpacing.md
            visible: !members.loading && members.members.length > 0
            clip: true
            spacing: AppSpacing.sm
            model: members.members
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: "Members"
            // Near the end the next page comes.
            onContentYChanged: {
                if (list.contentHeight > 0 && list.contentY + list.height > list.contentHeight - 200)
                    members.loadMore();
            }
            onCurrentIndexChanged: {
                if (list.currentIndex >= list.count - 3)
                    members.loadMore();
            }

            delegate: MemberCard {
                required property var modelData
                required property int index
                member: modelData
                screen: view
                width: list.width
                focus: ListView.isCurrentItem
            }

            footer: Item {
                width: list.width
                height: members.hasMore ? 48 : 0

                ProgressRing {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: members.loadingMore
                }
            }
        }

        Row {
            id: footer
            objectName: "viewOnlyFooter"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            height: members.footerText !== "" ? 40 : 0
            visible: members.footerText !== ""
            spacing: AppSpacing.sm

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "visibility"
                size: 16
                color: AppTheme.textMuted
            }
            AccessibleText {
                anchors.verticalCenter: parent.verticalCenter
                text: members.footerText
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }

    DesktopConfirmDialog {
        id: confirm
        objectName: "memberConfirmDialog"
    }

    // One member: avatar, title, email and phone, the level, and the caller's actions.
    component MemberCard: Pressable {
        id: card

        property var member: ({})
        /// The screen, which asks before each change.
        property var screen: null
        readonly property bool hasActions: card.member.canRemove || card.member.canChangeAccess

        height: 84
        text: card.member.title + ", " + badge.text
        Accessible.role: Accessible.ListItem
        focusRingRadius: AppRadius.lg
        action: () => {
            if (card.hasActions)
                menu.popup(menuButton, 0, menuButton.height);
        }
        Keys.onDeletePressed: {
            if (card.member.canRemove)
                card.screen.ask("remove", card.member);
        }

        Rectangle {
            anchors.fill: parent
            radius: AppRadius.lg
            color: card.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.2) : AppTheme.surfaceRaised
            border.width: 1
            border.color: AppTheme.outline
        }
        Rectangle {
            id: avatar
            anchors.left: parent.left
            anchors.leftMargin: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: AppTheme.tint(AppTheme.primary, AppTheme.tintMedium)
            clip: true

            AppText {
                anchors.centerIn: parent
                visible: card.member.avatarUrl === ""
                text: card.member.initial
                textFormat: Text.PlainText
                color: AppTheme.primary
                font.pixelSize: 24
                font.weight: Font.DemiBold
            }
            CachedImage {
                anchors.fill: parent
                visible: card.member.avatarUrl !== ""
                url: card.member.avatarUrl
                radius: 20
            }
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: AppSpacing.md
            anchors.right: menuButton.left
            anchors.rightMargin: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                width: parent.width
                text: card.member.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontBody
                font.weight: Font.Bold
            }
            AppText {
                width: parent.width
                visible: card.member.email !== ""
                text: card.member.email
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
            AppText {
                width: parent.width
                visible: card.member.phone !== ""
                text: card.member.phone
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
            AppText {
                id: badge
                text: card.member.accessLevel === "owner" ? "Owner" : card.member.accessLevel === "full" ? "Full access" : "View only"
                color: card.member.accessLevel === "owner" ? "#4CAF50" : card.member.accessLevel === "full" ? AppTheme.primary : AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                font.weight: Font.DemiBold
            }
        }
        AppBarIconButton {
            id: menuButton
            objectName: "memberActions_" + card.member.memberId
            anchors.right: parent.right
            anchors.rightMargin: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            visible: card.hasActions
            icon: "more_vert"
            text: "Actions for " + card.member.title
            action: () => menu.popup(menuButton, 0, menuButton.height)
        }
        Menu {
            id: menu

            PlainMenuItem {
                text: "Give full access"
                visible: card.member.canChangeAccess && card.member.accessLevel === "view"
                height: visible ? implicitHeight : 0
                onTriggered: card.screen.ask("promote", card.member)
            }
            PlainMenuItem {
                text: "Set to view only"
                visible: card.member.canChangeAccess && card.member.accessLevel === "full"
                height: visible ? implicitHeight : 0
                onTriggered: card.screen.ask("demote", card.member)
            }
            PlainMenuItem {
                text: "Remove member"
                visible: card.member.canRemove
                height: visible ? implicitHeight : 0
                onTriggered: card.screen.ask("remove", card.member)
            }
        }
    }

    // A menu entry with a plain-text label (entries name members from outside); its colour
    // follows `palette.windowText`, which a destructive entry sets to the error colour.
    component PlainMenuItem: MenuItem {
        id: entry

        contentItem: AppText {
            text: entry.text
            color: entry.enabled ? entry.palette.windowText : AppTheme.textMuted
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
}
