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
        border.color: hover.hovered ? Qt.rgba(0, 1, 0.53, 0.35) : AppTheme.outline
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
                        color: Qt.rgba(0, 1, 0.53, 0.16)
                    }
                    GradientStop {
                        position: 1
                        color: Qt.rgba(0, 0.83, 1, 0.10)
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                text: card.name.trim() !== "" ? card.name.trim().charAt(0).toUpperCase() : "?"
                color: Qt.rgba(1, 1, 1, 0.18)
                font.family: AppTheme.displayFamily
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
                        color: Qt.rgba(0, 0, 0, 0.6)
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
                color: Qt.rgba(0, 0, 0, 0.55)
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
                    Text {
                        objectName: "visibilityText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.isPublic ? "Public" : "Private"
                        color: AppTheme.textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontCaption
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

            Text {
                objectName: "groupName"
                width: parent.width
                text: card.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontTitle
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "createdText"
                text: card.createdText
                color: AppTheme.textMuted
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontCaption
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

            Pressable {
                id: deleteButton
                objectName: "deleteButton"
                visible: card.isOwner
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: deleteRow.implicitWidth + 2 * AppSpacing.sm + 4
                height: 32
                text: "Delete Group"
                Accessible.description: card.name
                focusRingRadius: AppRadius.sm
                action: () => card.deleteRequested()

                Rectangle {
                    anchors.fill: parent
                    radius: AppRadius.sm
                    color: deleteButton.hovered ? Qt.rgba(1, 0.37, 0.34, 0.16) : Qt.rgba(1, 0.37, 0.34, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(1, 0.37, 0.34, 0.3)
                }
                Row {
                    id: deleteRow
                    anchors.centerIn: parent
                    spacing: AppSpacing.xs

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "delete"
                        size: 16
                        color: AppTheme.error
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: deleteButton.text
                        color: AppTheme.error
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontCaption
                        font.weight: Font.DemiBold
                    }
                }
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
                ToolTip.visible: settingsButton.hovered
                ToolTip.text: "Group Settings"

                Rectangle {
                    anchors.fill: parent
                    radius: AppRadius.sm
                    color: settingsButton.hovered ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.05)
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

            Pressable {
                id: uploadButton
                objectName: "uploadButton"
                visible: card.isOwner && !card.isUploadTarget
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: uploadRow.implicitWidth + 2 * AppSpacing.sm + 4
                height: 32
                text: "Upload"
                busy: card.uploadBusy
                opacity: card.uploadBusy ? 0.45 : 1
                Accessible.description: card.uploadBusy ? "An upload is already in progress" : card.name
                focusRingRadius: AppRadius.sm
                action: () => card.uploadRequested()
                ToolTip.visible: card.uploadBusy && uploadButton.hovered
                ToolTip.text: "An upload is already in progress"

                // The busy button refuses presses; the cursor says so before the click.
                HoverHandler {
                    cursorShape: card.uploadBusy ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                }
                Rectangle {
                    anchors.fill: parent
                    radius: AppRadius.sm
                    color: uploadButton.hovered && !card.uploadBusy ? Qt.rgba(0, 1, 0.53, 0.16) : Qt.rgba(0, 1, 0.53, 0.08)
                    border.width: 1
                    border.color: Qt.rgba(0, 1, 0.53, 0.3)
                }
                Row {
                    id: uploadRow
                    anchors.centerIn: parent
                    spacing: AppSpacing.xs

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "upload"
                        size: 16
                        color: AppTheme.primary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: uploadButton.text
                        color: AppTheme.primary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.fontCaption
                        font.weight: Font.DemiBold
                    }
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
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Uploading…"
                    color: AppTheme.primary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontCaption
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
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.fontCaption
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
        color: Qt.rgba(1, 1, 1, 0.05)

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
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: pill.text
                color: AppTheme.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }
}
