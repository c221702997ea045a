import QtQuick
import QtQuick.Controls
import Lumivast

// The group settings screen inside the shell: the group's banner, the ads card (owner, when ads
// run on this platform), the members card and, for the owner, the danger zone. Every control is
// reached by Tab and named for screen readers; Escape goes back.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property GroupSettingsController controller: settings

    function askRemove(member) {
        removeDialog.memberId = member.memberId;
        removeDialog.message = "Remove " + (member.name !== "" ? member.name : "this member") + " from this group? They can rejoin with the invite code.";
        removeDialog.ask(confirmed => {
                if (confirmed)
                    settings.removeMember(removeDialog.memberId);
            });
    }

    GroupSettingsController {
        id: settings
    }

    Component.onCompleted: settings.onInit(view.routeArguments)
    Component.onDestruction: settings.onClose()
    Keys.onEscapePressed: Navigator.pop()

    DesktopContentWrapper {
        anchors.fill: parent
        maxWidth: 960

        LumivastAppBar {
            id: appBar
            anchors.left: parent.left
            anchors.right: parent.right
            title: "Group Settings"
        }

        LoadingWidget {
            objectName: "settingsLoading"
            anchors.centerIn: parent
            visible: settings.loading && !settings.hasGroup
        }

        ErrorStateWidget {
            objectName: "settingsError"
            anchors.centerIn: parent
            width: parent.width
            visible: !settings.loading && settings.error !== ""
            message: settings.error
            retry: () => settings.retry()
        }

        Flickable {
            id: page
            objectName: "settingsPage"
            anchors.top: appBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: settings.hasGroup && settings.error === ""
            contentWidth: width
            contentHeight: content.implicitHeight + AppSpacing.xl
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: content
                x: AppSpacing.lg
                width: page.width - 2 * AppSpacing.lg
                spacing: AppSpacing.lg

                // Banner
                Rectangle {
                    width: content.width
                    height: banner.implicitHeight + 2 * AppSpacing.lg
                    radius: AppRadius.xl
                    color: AppTheme.surfaceRaised
                    border.width: 1
                    border.color: AppTheme.outline

                    Row {
                        id: banner
                        x: AppSpacing.lg
                        y: AppSpacing.lg
                        width: parent.width - 2 * AppSpacing.lg
                        spacing: AppSpacing.lg

                        Item {
                            width: 72
                            height: 72

                            Rectangle {
                                anchors.fill: parent
                                radius: AppRadius.lg
                                color: AppTheme.surface
                                clip: true

                                CachedImage {
                                    anchors.fill: parent
                                    visible: settings.avatarUrl !== ""
                                    url: settings.avatarUrl
                                    radius: AppRadius.lg
                                }
                                AppText {
                                    anchors.centerIn: parent
                                    visible: settings.avatarUrl === ""
                                    text: settings.groupName !== "" ? settings.groupName.charAt(0).toUpperCase() : "?"
                                    textFormat: Text.PlainText
                                    color: AppTheme.primary
                                    font.family: AppTheme.displayFamily
                                    font.pixelSize: 32
                                    font.weight: Font.Bold
                                }
                            }

                            Pressable {
                                id: cameraButton
                                objectName: "changePictureButton"
                                visible: settings.isOwner
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                anchors.margins: -4
                                width: 28
                                height: 28
                                text: "Change group picture"
                                busy: settings.uploadingAvatar
                                focusRingRadius: 14
                                action: () => settings.pickAndUploadGroupAvatar()

                                Rectangle {
                                    anchors.fill: parent
                                    radius: width / 2
                                    color: AppTheme.primary
                                    border.width: 2
                                    border.color: AppTheme.surfaceRaised
                                }
                                Icon {
                                    anchors.centerIn: parent
                                    visible: !settings.uploadingAvatar
                                    name: "photo_camera"
                                    size: 16
                                    color: AppTheme.background
                                }
                                ProgressRing {
                                    anchors.centerIn: parent
                                    visible: settings.uploadingAvatar
                                    width: 16
                                    height: 16
                                    color: AppTheme.background
                                }
                            }
                        }

                        Column {
                            width: banner.width - 72 - banner.spacing
                            spacing: AppSpacing.sm

                            Row {
                                width: parent.width
                                spacing: AppSpacing.sm

                                AccessibleText {
                                    objectName: "groupName"
                                    width: Math.min(implicitWidth, parent.width - editButton.width - parent.spacing)
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: settings.groupName
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: AppTheme.textPrimary
                                    font.family: AppTheme.displayFamily
                                    font.weight: AppTheme.displayWeight
                                    font.pixelSize: AppTheme.fontDialogTitle
                                }
                                AppBarIconButton {
                                    id: editButton
                                    objectName: "editNameButton"
                                    visible: settings.isOwner
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 32
                                    height: 32
                                    icon: "edit"
                                    text: "Edit group name"
                                    busy: settings.savingName
                                    action: () => renameDialog.open()
                                }
                            }

                            Row {
                                spacing: AppSpacing.sm

                                Badge {
                                    objectName: "memberBadge"
                                    icon: "group"
                                    text: settings.memberBadge
                                }
                                Badge {
                                    objectName: "photoBadge"
                                    icon: "photo_library"
                                    text: settings.photoBadge
                                }
                            }

                            Row {
                                visible: settings.inviteCode !== ""
                                spacing: AppSpacing.sm

                                Pressable {
                                    id: codeChip
                                    objectName: "inviteCodeChip"
                                    width: codeText.implicitWidth + 2 * AppSpacing.md
                                    height: 32
                                    text: "Copy invite code " + settings.inviteCode
                                    focusRingRadius: AppRadius.pill
                                    action: () => {
                                        if (Clipboard.setText(settings.inviteCode))
                                            AppToast.success("Invite code copied!");
                                    }

                                    Rectangle {
                                        anchors.fill: parent
                                        radius: AppRadius.pill
                                        color: codeChip.hovered ? Qt.lighter(AppTheme.surface, 1.4) : AppTheme.surface
                                        border.width: 1
                                        border.color: AppTheme.outline
                                    }
                                    AppText {
                                        id: codeText
                                        anchors.centerIn: parent
                                        text: settings.inviteCode
                                        textFormat: Text.PlainText
                                        color: AppTheme.textPrimary
                                        font.pixelSize: AppTheme.fontBody
                                        font.weight: Font.DemiBold
                                        font.letterSpacing: 1.5
                                    }
                                }
                                OutlinedButton {
                                    objectName: "copyLinkButton"
                                    height: 32
                                    icon: "link"
                                    text: "Copy Link"
                                    action: () => {
                                        if (Clipboard.setText(Helpers.buildInviteUrl(settings.inviteCode)))
                                            AppToast.success("Invite link copied!");
                                    }
                                }
                            }
                        }
                    }
                }

                Row {
                    id: cards
                    width: content.width
                    spacing: AppSpacing.lg

                    Card {
                        id: adsCard
                        objectName: "adsCard"
                        visible: settings.showAdsCard
                        width: (cards.width - cards.spacing) / 2
                        height: Math.max(adsColumn.implicitHeight, membersColumn.implicitHeight) + 2 * AppSpacing.lg

                        Column {
                            id: adsColumn
                            x: AppSpacing.lg
                            y: AppSpacing.lg
                            width: parent.width - 2 * AppSpacing.lg
                            spacing: AppSpacing.md

                            Row {
                                width: parent.width

                                Column {
                                    width: parent.width - adsSwitch.width

                                    CardText {
                                        text: "Show Ads"
                                        font.weight: Font.DemiBold
                                    }
                                    CardText {
                                        text: "Display ads inside this group"
                                        color: AppTheme.textSecondary
                                        font.pixelSize: AppTheme.fontCaption
                                    }
                                }
                                Switch {
                                    id: adsSwitch
                                    objectName: "showAdsSwitch"
                                    checked: settings.showAds
                                    Accessible.name: "Show Ads"
                                    // The label beside it says what it switches.
                                    contentItem: Item {}
                                    onToggled: settings.toggleShowAds(adsSwitch.checked)
                                }
                            }
                            EarningRow {
                                visible: settings.showAds
                                title: "Pending"
                                line: "Awaiting settlement"
                                amount: Counts.of(settings.earnedCredits, "photo")
                            }
                            EarningRow {
                                visible: settings.showAds
                                title: "Settled"
                                line: "Credited to account"
                                amount: Counts.of(settings.settledCredits, "photo")
                            }
                        }
                    }

                    Card {
                        objectName: "membersCard"
                        width: adsCard.visible ? (cards.width - cards.spacing) / 2 : cards.width
                        height: adsCard.visible ? adsCard.height : membersColumn.implicitHeight + 2 * AppSpacing.lg

                        Column {
                            id: membersColumn
                            x: AppSpacing.lg
                            y: AppSpacing.lg
                            width: parent.width - 2 * AppSpacing.lg
                            spacing: AppSpacing.sm

                            Item {
                                width: parent.width
                                height: 32

                                CardText {
                                    objectName: "membersTitle"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Members (" + settings.memberCount + ")"
                                    font.weight: Font.DemiBold
                                }
                                TextLinkButton {
                                    objectName: "viewAllMembersButton"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: settings.hasMoreMembers
                                    text: "View all"
                                    action: () => settings.openAllMembers()
                                }
                            }

                            Repeater {
                                model: settings.members

                                MemberRow {
                                    required property var modelData
                                    member: modelData
                                    screen: view
                                    width: membersColumn.width
                                }
                            }
                        }
                    }
                }

                // Danger zone
                Card {
                    objectName: "dangerZone"
                    visible: settings.isOwner
                    width: content.width
                    height: 88
                    border.color: AppTheme.tint(AppTheme.error, AppTheme.tintBorder)

                    Icon {
                        id: warningIcon
                        anchors.left: parent.left
                        anchors.leftMargin: AppSpacing.lg
                        anchors.verticalCenter: parent.verticalCenter
                        name: "warning"
                        size: 24
                        color: AppTheme.error
                    }
                    Column {
                        anchors.left: warningIcon.right
                        anchors.leftMargin: AppSpacing.md
                        anchors.right: deleteButton.left
                        anchors.verticalCenter: parent.verticalCenter

                        CardText {
                            text: "Delete Group"
                            font.weight: Font.DemiBold
                        }
                        CardText {
                            text: "Permanently delete this group and all its data"
                            color: AppTheme.textSecondary
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                    Pressable {
                        id: deleteButton
                        objectName: "deleteGroupButton"
                        anchors.right: parent.right
                        anchors.rightMargin: AppSpacing.lg
                        anchors.verticalCenter: parent.verticalCenter
                        width: 96
                        height: 40
                        text: "Delete"
                        Accessible.description: "Delete Group"
                        busy: settings.deleting
                        focusRingRadius: AppRadius.md
                        action: () => deleteDialog.ask(confirmed => {
                                    if (confirmed)
                                        settings.deleteGroup();
                                })

                        Rectangle {
                            anchors.fill: parent
                            radius: AppRadius.md
                            color: deleteButton.hovered ? Qt.lighter(AppTheme.error, 1.15) : AppTheme.error
                        }
                        AppText {
                            anchors.centerIn: parent
                            visible: !settings.deleting
                            text: deleteButton.text
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontBody
                            font.weight: Font.DemiBold
                        }
                        ProgressRing {
                            anchors.centerIn: parent
                            visible: settings.deleting
                            width: 18
                            height: 18
                            color: AppTheme.textPrimary
                        }
                    }
                }
            }
        }
    }

    DesktopConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        icon: "warning"
        title: "Delete Group"
        message: "This will permanently delete the group and all its data including photos and members. This action cannot be undone."
        confirmLabel: "Delete Group"
    }

    DesktopConfirmDialog {
        id: removeDialog

        property string memberId

        objectName: "removeMemberDialog"
        icon: "person_remove"
        title: "Remove Member"
        confirmLabel: "Remove"
    }

    // Rename: the field starts with the current name and holds the keyboard; Enter saves,
    // Escape or "Cancel" closes without a change.
    ModalDialog {
        id: renameDialog

        property string problem

        function save() {
            renameDialog.problem = settings.nameError(nameField.text);
            if (renameDialog.problem !== "")
                return;
            renameDialog.close();
            settings.renameGroup(nameField.text);
        }

        objectName: "renameDialog"
        title: "Edit Group Name"
        titleIcon: "edit"
        initialFocus: nameField
        onAboutToShow: {
            nameField.text = settings.groupName;
            renameDialog.problem = "";
        }

        contentItem: Column {
            spacing: AppSpacing.md

            DialogTextField {
                id: nameField
                objectName: "groupNameField"
                width: parent.width
                placeholderText: "Group Name"
                invalid: renameDialog.problem !== ""
                Accessible.name: "Group Name"
                Accessible.description: renameDialog.problem
                onTextEdited: {
                    if (renameDialog.problem !== "")
                        renameDialog.problem = settings.nameError(nameField.text);
                }
                onAccepted: renameDialog.save()
            }
            AccessibleText {
                objectName: "groupNameProblem"
                width: parent.width
                visible: renameDialog.problem !== ""
                text: renameDialog.problem
                color: AppTheme.error
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.WordWrap
            }
            Row {
                width: parent.width
                spacing: AppSpacing.md

                SecondaryButton {
                    objectName: "renameCancelButton"
                    width: (parent.width - parent.spacing) / 2
                    text: "Cancel"
                    action: () => renameDialog.close()
                }
                PrimaryButton {
                    objectName: "renameSaveButton"
                    width: (parent.width - parent.spacing) / 2
                    text: "Save"
                    action: () => renameDialog.save()
                }
            }
        }
    }

    component Card: Rectangle {
        radius: AppRadius.xl
        color: AppTheme.surfaceRaised
        border.width: 1
        border.color: AppTheme.outline
    }

    component CardText: AccessibleText {
        width: parent ? parent.width : implicitWidth
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppTheme.textPrimary
        font.pixelSize: AppTheme.fontBody
    }

    component Badge: Rectangle {
        id: badge

        property string icon
        property string text

        width: badgeRow.implicitWidth + 2 * AppSpacing.sm
        height: 26
        radius: AppRadius.pill
        color: AppTheme.surface
        Accessible.role: Accessible.StaticText
        Accessible.name: badge.text

        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: AppSpacing.xs

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: badge.icon
                size: 14
                color: AppTheme.textSecondary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: badge.text
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }

    component EarningRow: Column {
        id: earning

        property string title
        property string line
        property string amount

        width: parent ? parent.width : 0
        spacing: AppSpacing.sm

        Rectangle {
            width: parent.width
            height: 1
            color: AppTheme.outline
        }
        Item {
            width: parent.width
            height: earningTexts.implicitHeight

            Column {
                id: earningTexts
                width: parent.width - earningAmount.implicitWidth - AppSpacing.md

                CardText {
                    text: earning.title
                }
                CardText {
                    text: earning.line
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontCaption
                }
            }
            AccessibleText {
                id: earningAmount
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: earning.amount
                color: AppTheme.primary
                font.pixelSize: AppTheme.fontBody
                font.weight: Font.DemiBold
            }
        }
    }

    component TextLinkButton: Pressable {
        id: link

        width: linkText.implicitWidth + 2 * AppSpacing.sm
        height: 28
        focusRingRadius: AppRadius.sm

        AppText {
            id: linkText
            anchors.centerIn: parent
            text: link.text
            color: link.hovered ? Qt.lighter(AppTheme.primary, 1.2) : AppTheme.primary
            font.pixelSize: AppTheme.fontCaption
            font.weight: Font.DemiBold
        }
    }

    // One member of the preview: initial, name, phone, level, and the caller's actions on them.
    // Delete on a focused row asks to remove where the caller may.
    component MemberRow: Pressable {
        id: row

        property var member: ({})
        /// The screen: its controller and its remove confirmation.
        property var screen: null
        readonly property bool updating: row.screen !== null && row.screen.controller.updatingMemberId === row.member.memberId
        readonly property bool hasActions: row.member.canRemove || row.member.canChangeAccess

        height: 56
        text: row.member.name + ", " + row.member.levelLabel
        Accessible.role: Accessible.ListItem
        focusRingRadius: AppRadius.md
        action: () => {
            if (row.hasActions && !row.updating)
                actionsMenu.popup(actionsButton, 0, actionsButton.height);
        }
        Keys.onDeletePressed: {
            if (row.member.canRemove && !row.updating)
                row.screen.askRemove(row.member);
        }

        Rectangle {
            anchors.fill: parent
            radius: AppRadius.md
            color: row.hovered ? AppTheme.wash : "transparent"

            Behavior on color {
                ColorAnimation {
                    duration: 150
                }
            }
        }
        Rectangle {
            id: tile
            anchors.left: parent.left
            anchors.leftMargin: AppSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: AppRadius.md
            color: AppTheme.surface

            AppText {
                anchors.centerIn: parent
                text: row.member.initial
                textFormat: Text.PlainText
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontBody
                font.weight: Font.DemiBold
            }
        }
        Column {
            anchors.left: tile.right
            anchors.leftMargin: AppSpacing.md
            anchors.right: level.left
            anchors.rightMargin: AppSpacing.md
            anchors.verticalCenter: parent.verticalCenter

            CardText {
                text: row.member.name
            }
            CardText {
                visible: row.member.phone !== ""
                text: row.member.phone
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
        }
        AppText {
            id: level
            anchors.right: actionsButton.left
            anchors.rightMargin: AppSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            text: row.member.levelLabel
            color: row.member.accessLevel === "owner" ? AppTheme.primary : row.member.accessLevel === "full" ? "#00D4FF" : AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            font.weight: Font.DemiBold
        }
        ProgressRing {
            anchors.centerIn: actionsButton
            visible: row.updating
            width: 18
            height: 18
        }
        AppBarIconButton {
            id: actionsButton
            objectName: "memberActions_" + row.member.memberId
            anchors.right: parent.right
            anchors.rightMargin: AppSpacing.sm
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            visible: row.hasActions && !row.updating
            icon: "more_vert"
            text: "Actions for " + row.member.name
            action: () => actionsMenu.popup(actionsButton, 0, actionsButton.height)

            AppToolTip {
                visible: actionsButton.hovered
                text: "Actions"
            }
        }
        Menu {
            id: actionsMenu
            objectName: "memberMenu"

            PlainMenuItem {
                text: "Give full access"
                visible: row.member.canChangeAccess && row.member.accessLevel !== "full"
                height: visible ? implicitHeight : 0
                onTriggered: row.screen.controller.promoteToFullAccess(row.member.memberId)
            }
            PlainMenuItem {
                text: "Set to view only"
                visible: row.member.canChangeAccess && row.member.accessLevel === "full"
                height: visible ? implicitHeight : 0
                onTriggered: row.screen.controller.demoteToViewOnly(row.member.memberId)
            }
            PlainMenuItem {
                text: "Remove member"
                visible: row.member.canRemove
                height: visible ? implicitHeight : 0
                palette.windowText: AppTheme.error
                onTriggered: row.screen.askRemove(row.member)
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
