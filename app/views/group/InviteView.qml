import QtQuick
import QtQuick.Controls
import Lumivast

// The group's invite: its link as a QR code on a white square, with copy and share. Shown in the
// content wrapper; the four blocks slide in one after another.
FocusScope {
    id: view

    property string routeName
    property var routeArguments: ({})
    readonly property InviteController controller: invite

    function _copyInviteLink(code) {
        invite.copyInviteLink(code);
    }

    // Scrolls a short window so that the piece of this screen holding the keyboard is in view.
    function _reveal(item) {
        if (!item)
            return;
        let inside = false;
        for (let ancestor = item; ancestor && !inside; ancestor = ancestor.parent)
            inside = ancestor === blocks;
        if (!inside)
            return;
        const top = item.mapToItem(blocks, 0, 0).y;
        if (top < page.contentY)
            page.contentY = top;
        else if (top + item.height > page.contentY + page.height)
            page.contentY = Math.min(top + item.height, page.contentHeight) - page.height;
    }

    InviteController {
        id: invite
    }

    Component.onCompleted: invite.onInit(view.routeArguments)
    // The main action holds the keyboard when the screen opens.
    StackView.onActivated: copyButton.forceActiveFocus()
    Keys.onEscapePressed: Navigator.pop()

    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() {
            view._reveal(view.Window.activeFocusItem);
        }
    }

    DesktopContentWrapper {
        anchors.fill: parent

        Flickable {
            id: page
            objectName: "invitePage"
            anchors.fill: parent
            contentWidth: width
            contentHeight: blocks.implicitHeight + AppSpacing.xl
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // The column is laid out after the screen takes the keyboard, and the window can
            // shrink later.
            onContentHeightChanged: view._reveal(view.Window.activeFocusItem)
            onHeightChanged: view._reveal(view.Window.activeFocusItem)

            Column {
                id: blocks
                width: page.width
                spacing: AppSpacing.lg

                AnimatedListItem {
                    index: 0
                    width: blocks.width
                    height: appBar.implicitHeight

                    LumivastAppBar {
                        id: appBar
                        width: blocks.width
                        title: "Invite Members"
                    }
                }

                AnimatedListItem {
                    index: 1
                    width: blocks.width
                    height: card.height

                    Rectangle {
                        id: card
                        x: AppSpacing.lg
                        width: blocks.width - 2 * AppSpacing.lg
                        height: cardContent.implicitHeight + 2 * AppSpacing.xl
                        radius: AppRadius.xl
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.outline

                        Column {
                            id: cardContent
                            anchors.centerIn: parent
                            spacing: AppSpacing.md

                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 248
                                height: 248
                                radius: AppRadius.md
                                color: "white"

                                QrCodeItem {
                                    id: qrCode
                                    objectName: "inviteQrCode"
                                    anchors.centerIn: parent
                                    width: 224
                                    height: 224
                                    text: invite.inviteUrl
                                    Accessible.role: Accessible.Graphic
                                    Accessible.name: "QR code of the invite link " + invite.inviteUrl
                                }
                            }

                            AccessibleText {
                                objectName: "scanCaption"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: "Scan QR"
                                color: AppTheme.textSecondary
                            }
                        }
                    }
                }

                AnimatedListItem {
                    index: 2
                    width: blocks.width
                    height: copyButton.height

                    PrimaryButton {
                        id: copyButton
                        objectName: "copyLinkButton"
                        x: AppSpacing.lg
                        width: blocks.width - 2 * AppSpacing.lg
                        text: "Copy Link"
                        icon: "link"
                        action: () => view._copyInviteLink(invite.inviteCode)
                    }
                }

                AnimatedListItem {
                    index: 3
                    width: blocks.width
                    height: shareButton.height

                    SecondaryButton {
                        id: shareButton
                        objectName: "shareLinkButton"
                        x: AppSpacing.lg
                        width: blocks.width - 2 * AppSpacing.lg
                        text: "Share Link"
                        icon: "share"
                        Accessible.description: "Copies an invite message to the clipboard"
                        action: () => invite.shareInviteLink(invite.inviteCode)
                    }
                }
            }
        }
    }
}
