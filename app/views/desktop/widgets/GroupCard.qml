import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivast

// One group on the dashboard: a picture area with its visibility badge, the name, the date, the
// photo and member counts, and below them the owner's actions or "Member view". Tab reaches the
// card and then its actions; a click, Enter, Space or a screen reader's press opens the group,
// while the actions keep their own presses. A screen reader hears the card's summary.
Pressable {
    id: card

    required property string groupId
    required property string name
    /// The group's picture (media path or address); "" for none.
    required property string avatarUrl
    required property bool isPublic
    required property string createdText
    required property string photoCountText
    required property string memberCountText
    required property bool isOwner
    required property string accessibleSummary
    /// The upload engine is working for this group.
    required property bool isUploadTarget
    /// What the upload state line says while this group is the target.
    property string uploadStateText: "Uploading…"
    required property string inviteCode
    /// The upload engine is busy (for this or another group): "Upload" waits.
    property bool uploadBusy: false

    /// The owner asked to delete this group.
    signal deleteRequested
    /// The owner asked to upload photos to this group.
    signal uploadRequested
    /// The user asked to open this group's page.
    signal openRequested
    /// The owner asked to open this group's settings.
    signal settingsRequested

    text: card.accessibleSummary
    focusRingRadius: AppRadius.lg
    action: () => card.openRequested()

    HoverHandler {
        id: hover
    }

    Rectangle {
        id: frame
        objectName: "cardFrame"
        anchors.fill: parent
        radius: AppRadius.lg
        color: hover.hovered ? AppTheme.surfaceRaised : AppTheme.surface
        border.width: 1
        border.color: hover.hovered ? AppTheme.tint(AppTheme.primary, AppTheme.tintBorder) : AppTheme.outline
        clip: true

        Behavior on border.color {
            ColorAnimation {
                duration: 150
            }
        }

        Item {
            id: picture
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 1
            height: Math.round(card.height * 0.52)
            clip: true

            // A group without a picture: a soft gradient with the name's first letter. Rounded
            // like the card at the top; the part below the area is cut off.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: parent.height + radius
                radius: AppRadius.lg - 1
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: AppTheme.tint(AppTheme.primary, AppTheme.tintMedium)
                    }
                    GradientStop {
                        position: 1
                        color: AppTheme.tint(AppTheme.secondary, AppTheme.tintSubtle)
                    }
                }
            }
            AppText {
                anchors.centerIn: parent
                text: card.name.trim() !== "" ? card.name.trim().charAt(0).toUpperCase() : "?"
                color: AppTheme.tint(AppTheme.textPrimary, AppTheme.tintMedium)
                display: true
                font.weight: AppTheme.displayWeight
                font.pixelSize: Math.round(picture.height * 0.55)
            }

            Loader {
                objectName: "avatar"
                anchors.fill: parent
                active: card.avatarUrl !== ""
                sourceComponent: avatarComponent
            }

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.height * 0.6
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: "transparent"
                    }
                    GradientStop {
                        position: 1
                        color: AppTheme.scrim
                    }
                }
            }

            Rectangle {
                objectName: "visibilityBadge"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: AppSpacing.sm + 4
                width: badgeRow.implicitWidth + 2 * AppSpacing.sm + 2
                height: 24
                radius: AppRadius.pill
                color: AppTheme.scrimLight
                border.width: 1
                border.color: AppTheme.outline

                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: AppSpacing.xs

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: card.isPublic ? "public" : "lock"
                        size: 13
                        color: card.isPublic ? AppTheme.primary : AppTheme.textSecondary
                    }
                    AppText {
                        objectName: "visibilityText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.isPublic ? "Public" : "Private"
                        color: AppTheme.textPrimary
                        role: AppText.Caption
                        font.weight: Font.DemiBold
                    }
                }
            }

            CopyLinkChip {
                objectName: "copyLinkChip"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: AppSpacing.sm + 4
                inviteCode: card.inviteCode
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: picture.bottom
            anchors.margins: AppSpacing.md
            spacing: AppSpacing.sm - 2

            AppText {
                objectName: "groupName"
                width: parent.width
                text: card.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.textPrimary
                role: AppText.Title
                font.weight: Font.DemiBold
            }
            AppText {
                objectName: "createdText"
                text: card.createdText
                color: AppTheme.textMuted
                role: AppText.Caption
            }
            Row {
                spacing: AppSpacing.sm

                CountPill {
                    objectName: "photoCount"
                    icon: "photo_library"
                    text: card.photoCountText
                }
                CountPill {
                    objectName: "memberCount"
                    icon: "group"
                    text: card.memberCountText
                }
            }
        }

        Item {
            id: actions
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: AppSpacing.md
            height: 32

            TintedButton {
                id: deleteButton
                objectName: "deleteButton"
                visible: card.isOwner
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "Delete Group"
                icon: "delete"
                tint: AppTheme.error
                Accessible.description: card.name
                action: () => card.deleteRequested()
            }

            Pressable {
                id: settingsButton
                objectName: "settingsButton"
                visible: card.isOwner
                anchors.left: deleteButton.right
                anchors.leftMargin: AppSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                text: "Group Settings"
                Accessible.description: card.name
                focusRingRadius: AppRadius.sm
                action: () => card.settingsRequested()

                AppToolTip {
                    visible: settingsButton.hovered
                    text: "Group Settings"
                }

                Rectangle {
                    anchors.fill: parent
                    radius: AppRadius.sm
                    color: settingsButton.hovered ? AppTheme.tint("white", AppTheme.tintSoft) : AppTheme.wash
                    border.width: 1
                    border.color: AppTheme.outline
                }
                Icon {
                    anchors.centerIn: parent
                    name: "settings"
                    size: 16
                    color: AppTheme.textSecondary
                }
            }

            TintedButton {
                id: uploadButton
                objectName: "uploadButton"
                visible: card.isOwner && !card.isUploadTarget
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Upload"
                icon: "upload"
                busy: card.uploadBusy
                Accessible.description: card.uploadBusy ? "An upload is already in progress" : card.name
                action: () => card.uploadRequested()

                AppToolTip {
                    visible: card.uploadBusy && uploadButton.hovered
                    delay: 0
                    text: "An upload is already in progress"
                }

                // The busy button refuses presses; the cursor says so before the click.
                HoverHandler {
                    cursorShape: card.uploadBusy ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                }
            }

            Row {
                objectName: "uploadingIndicator"
                visible: card.isOwner && card.isUploadTarget
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppSpacing.xs

                ProgressRing {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    running: parent.visible
                    Accessible.ignored: true
                }
                AccessibleText {
                    objectName: "uploadStateText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.uploadStateText
                    color: AppTheme.primary
                    role: AppText.Caption
                    font.weight: Font.DemiBold
                    Accessible.name: "Uploading to this group…"
                }
            }

            Row {
                objectName: "memberView"
                visible: !card.isOwner
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppSpacing.xs

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "visibility"
                    size: 16
                    color: AppTheme.textMuted
                }
                AccessibleText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Member view"
                    color: AppTheme.textMuted
                    role: AppText.Caption
                }
            }
        }
    }

    Component {
        id: avatarComponent

        // The picture fills the area, rounded like the card at the top.
        Item {
            id: avatar

            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Item {
                    width: avatar.width
                    height: avatar.height

                    Rectangle {
                        width: parent.width
                        height: parent.height + radius
                        radius: AppRadius.lg - 1
                    }
                }
            }

            CachedImage {
                anchors.fill: parent
                url: card.avatarUrl
            }
        }
    }

    component CountPill: Rectangle {
        id: pill

        property string icon
        property string text

        width: pillRow.implicitWidth + 2 * AppSpacing.sm + 2
        height: 24
        radius: AppRadius.pill
        color: AppTheme.wash

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: AppSpacing.xs

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 13
                color: AppTheme.textSecondary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.text
                color: AppTheme.textSecondary
                role: AppText.Caption
            }
        }
    }
}
