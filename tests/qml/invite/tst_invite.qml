import QtQuick
import QtTest
import Lumivast

// The invite screen through the real route stack: its QR code read back by a scanner, copy and
// share with their toasts, keyboard and screen reader, and the group page's add-person button.
Item {
    id: scene
    width: 1280
    height: 800

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    TestCase {
        name: "InviteScreen"
        when: windowShown

        readonly property string goa: "a0000000-0000-4000-8000-000000000001"

        function cleanup() {
            scene.height = 800;
        }

        function init() {
            InviteTest.dismissToasts();
            InviteTest.setClipboardText("before");
        }

        // Opens the screen and waits until its four blocks have slid into place.
        function openInvite(args) {
            Navigator.replaceAll(Routes.invite, args);
            tryVerify(() => stack.currentItem && stack.currentItem.routeName === Routes.invite && !stack.busy);
            const page = stack.currentItem;
            const share = findChild(page, "shareLinkButton");
            tryCompare(share.parent, "opacity", 1, 3000);
            waitForRendering(page);
            return page;
        }

        function newestToast() {
            const shown = InviteTest.toasts();
            return shown.length > 0 ? shown[0] : null;
        }

        function test_withoutACodeTheQrCodeHoldsTheLinkWithAnEmptyCode() {
            const page = openInvite({});
            const link = Helpers.buildInviteUrl("");
            verify(link.endsWith("/join?invite="), link);
            compare(page.controller.inviteCode, "");
            const qr = findChild(page, "inviteQrCode");
            compare(qr.text, link);
            verify(qr.valid);
            compare(InviteTest.scanWindow(qr), [link]);
        }

        function test_qrCodeOnScreenScans() {
            const page = openInvite({
                    "groupId": goa,
                    "inviteCode": "11112222"
                });
            const qr = findChild(page, "inviteQrCode");
            const link = Helpers.buildInviteUrl("11112222");
            compare(qr.text, link);
            compare(InviteTest.pixelRatio(qr), InviteTest.requestedPixelRatio());
            // Whatever the scale, the symbol gets at least two device pixels per module.
            verify(qr.width * InviteTest.pixelRatio(qr) >= 2 * (qr.moduleCount + 8));
            compare(InviteTest.scanWindow(qr), [link], "ratio " + InviteTest.pixelRatio(qr));
        }

        function test_copyPutsTheLinkOnTheClipboardEachTime() {
            const page = openInvite({
                    "inviteCode": "12345678"
                });
            const link = Helpers.buildInviteUrl("12345678");
            mouseClick(findChild(page, "copyLinkButton"));
            compare(InviteTest.clipboardText(), link);
            compare(newestToast().kind, AppToast.Success);
            compare(newestToast().message, "Link copied to clipboard");

            // A second press copies again and shows the toast again.
            InviteTest.setClipboardText("something else");
            verify(InviteTest.dismissToasts());
            keyClick(Qt.Key_Return);
            compare(InviteTest.clipboardText(), link);
            compare(InviteTest.toasts().length, 1);
            compare(newestToast().message, "Link copied to clipboard");
        }

        function test_shareCopiesTheInviteMessage() {
            const page = openInvite({
                    "inviteCode": "12345678"
                });
            mouseClick(findChild(page, "shareLinkButton"));
            compare(InviteTest.clipboardText(), "Join my group on Lumivast!\n" + Helpers.buildInviteUrl("12345678"));
            compare(newestToast().kind, AppToast.Success);
            compare(newestToast().message, "Invite message copied to clipboard");
        }

        function test_aRefusedClipboardIsReported_data() {
            return [{
                    "tag": "copy",
                    "button": "copyLinkButton"
                }, {
                    "tag": "share",
                    "button": "shareLinkButton"
                }];
        }
        function test_aRefusedClipboardIsReported(data) {
            const page = openInvite({
                    "inviteCode": "12345678"
                });
            InviteTest.refuseClipboard(page.controller);
            mouseClick(findChild(page, data.button));
            compare(InviteTest.clipboardText(), "before");
            compare(InviteTest.toasts().length, 1);
            compare(newestToast().kind, AppToast.Error);
            compare(newestToast().message, "Something went wrong");
        }

        function test_keyboardAndScreenReader() {
            const page = openInvite({
                    "inviteCode": "87654321"
                });
            const back = findChild(page, "backButton");
            const copy = findChild(page, "copyLinkButton");
            const share = findChild(page, "shareLinkButton");
            const qr = findChild(page, "inviteQrCode");
            const link = Helpers.buildInviteUrl("87654321");

            // What a screen reader finds: everything it can focus or press has a name, the
            // screen's own pieces are there, and the QR code reads out the link.
            const elements = InviteTest.accessibleElements(page);
            for (const element of elements) {
                if (element.focusable || element.pressable)
                    verify(element.name !== "", "an element of role " + element.role + " has no name");
            }
            const names = elements.map(element => element.name);
            for (const name of ["Invite Members", "Back", "Copy Link", "Share Link", "Scan QR"])
                verify(names.includes(name), name + " is missing");
            const qrElement = elements.find(element => element.name.includes(link));
            verify(qrElement !== undefined, "no element carries the link");
            compare(qrElement.role, Accessible.Graphic);

            // The main action holds the keyboard first; Tab and Shift+Tab walk in reading order.
            tryVerify(() => copy.activeFocus);
            keyClick(Qt.Key_Tab);
            verify(share.activeFocus);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(back.activeFocus);

            // Space on Share, and a screen reader's activate command on Copy.
            share.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(InviteTest.clipboardText(), "Join my group on Lumivast!\n" + link);
            verify(InviteTest.pressAccessible(page, "Copy Link"));
            compare(InviteTest.clipboardText(), link);
            compare(newestToast().message, "Link copied to clipboard");
        }

        function test_aShortWindowScrollsToWhatHoldsTheKeyboard() {
            scene.height = 360;
            const page = openInvite({
                    "inviteCode": "87654321"
                });
            const viewport = findChild(page, "invitePage");
            const inView = item => {
                const top = item.mapToItem(viewport, 0, 0).y;
                return top >= 0 && top + item.height <= viewport.height;
            };
            verify(viewport.contentHeight > viewport.height);
            const copy = findChild(page, "copyLinkButton");
            const share = findChild(page, "shareLinkButton");
            const back = findChild(page, "backButton");
            tryVerify(() => copy.activeFocus && inView(copy));
            keyClick(Qt.Key_Tab);
            verify(share.activeFocus);
            tryVerify(() => inView(share));
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            verify(back.activeFocus);
            tryVerify(() => inView(back));
        }

        function test_addPersonButtonOpensTheInviteForEveryAccessLevel_data() {
            return [{
                    "tag": "owner",
                    "phone": "+15555550101"
                }, {
                    "tag": "full access",
                    "phone": "+15555550106"
                }, {
                    "tag": "view only",
                    "phone": "+15555550107"
                }];
        }
        function test_addPersonButtonOpensTheInviteForEveryAccessLevel(data) {
            verify(InviteTest.signIn(data.phone));
            Navigator.replaceAll(Routes.groupDetail, {
                    "groupId": goa
                });
            const group = stack.currentItem;
            tryVerify(() => group.controller.hasGroup && !group.controller.isLoading, 10000);
            const add = findChild(group, "addPersonButton");
            verify(add.visible);
            compare(add.Accessible.name, "Invite Members");
            compare(add.Accessible.role, Accessible.Button);
            add.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(Navigator, "currentRoute", Routes.invite);
            compare(Navigator.currentArguments, {
                    "groupId": goa,
                    "inviteCode": "11112222"
                });
            tryVerify(() => stack.currentItem.routeName === Routes.invite && !stack.busy);
            const invite = stack.currentItem;
            compare(findChild(invite, "inviteQrCode").text, Helpers.buildInviteUrl("11112222"));

            // Escape returns to the group page; a click opens the screen again, and its back
            // button returns as well.
            tryVerify(() => findChild(invite, "copyLinkButton").activeFocus);
            keyClick(Qt.Key_Escape);
            tryCompare(Navigator, "currentRoute", Routes.groupDetail);
            tryVerify(() => stack.currentItem === group && !stack.busy);
            mouseClick(add);
            tryCompare(Navigator, "currentRoute", Routes.invite);
            tryVerify(() => stack.currentItem.routeName === Routes.invite && !stack.busy);
            const again = stack.currentItem;
            tryCompare(findChild(again, "shareLinkButton").parent, "opacity", 1, 3000);
            waitForRendering(again);
            compare(InviteTest.scanWindow(again), [Helpers.buildInviteUrl("11112222")]);
            mouseClick(findChild(again, "backButton"));
            tryCompare(Navigator, "currentRoute", Routes.groupDetail);
            compare(Navigator.depth, 1);
        }

        function test_noAddPersonButtonWhileTheGroupIsNotShown() {
            verify(InviteTest.signIn("+15555550107"));
            verify(InviteTest.failGroupRead());
            Navigator.replaceAll(Routes.groupDetail, {
                    "groupId": goa
                });
            const group = stack.currentItem;
            tryVerify(() => !group.controller.isLoading && group.controller.error !== "", 10000);
            verify(!findChild(group, "addPersonButton").visible);
            // Retry loads the group, and the button appears.
            group.controller.retry();
            tryVerify(() => group.controller.hasGroup && !group.controller.isLoading, 10000);
            verify(findChild(group, "addPersonButton").visible);
        }
    }
}
