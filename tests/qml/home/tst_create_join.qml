import QtQuick
import QtTest
import Lumivast

// The create-group and join-group dialogs on the dashboard, by keyboard and by screen reader,
// and the invite chip on the group cards.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: homeComponent

        DesktopHomeView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "CreateJoin"
        when: windowShown

        readonly property string asha: "+15555550101"
        readonly property string gita: "+15555550109"

        function init() {
            verify(HomeTest.dismissToasts());
        }

        function openHome(phone, groups) {
            verify(HomeTest.signIn(phone));
            const view = createTemporaryObject(homeComponent, scene);
            verify(view);
            tryCompare(view.controller, "isLoading", false, 10000);
            tryCompare(view.controller.groupList, "count", groups, 10000);
            waitForRendering(view);
            return view;
        }

        function cardNamed(view, name) {
            const grid = findChild(view, "groupGrid");
            for (let i = 0; i < grid.count; ++i) {
                const card = findChild(grid.itemAtIndex(i), "groupCard");
                if (card && card.name === name)
                    return card;
            }
            return null;
        }

        function openDialog(view, name) {
            let dialog = null;
            tryVerify(() => (dialog = findChild(view, name)) !== null && dialog.opened, 3000);
            return dialog;
        }

        function waitClosed(view, name) {
            tryVerify(() => findChild(view, name) === null, 3000, name + " is still there");
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c);
        }

        function test_createDialogByKeyboard() {
            const view = openHome(asha, 4);
            const card = findChild(view, "createGroupCard");
            compare(card.Accessible.role, Accessible.Button);
            compare(card.Accessible.name, "New Event");
            card.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            const dialog = openDialog(view, "createEventDialog");
            const name = findChild(dialog, "nameField");
            tryVerify(() => name.activeFocus, 2000, "the name field takes the keyboard");
            const names = {
                "closeButton": "Close",
                "avatarTile": "Add group photo",
                "nameField": "Group Name",
                "descriptionField": "Description (optional)",
                "cancelButton": "Cancel",
                "createButton": "Create Group"
            };
            for (const objectName in names)
                compare(findChild(dialog, objectName).Accessible.name, names[objectName], objectName);
            compare(findChild(dialog, "createButton").Accessible.role, Accessible.Button);
            verify(!findChild(dialog, "removeAvatar").visible);

            // One visible character: the message, and the dialog stays.
            typeText("A");
            keyClick(Qt.Key_Return);
            const message = findChild(dialog, "nameError");
            tryCompare(message, "visible", true);
            compare(message.text, "Group name must be at least 2 characters");
            compare(message.Accessible.role, Accessible.AlertMessage);
            verify(dialog.opened);

            // Tab goes through the description (without typing a tab) to the buttons and round.
            keyClick(Qt.Key_Tab);
            verify(findChild(dialog, "descriptionField").activeFocus);
            keyClick(Qt.Key_Tab);
            compare(findChild(dialog, "descriptionField").text, "");
            verify(findChild(dialog, "cancelButton").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(dialog, "createButton").activeFocus);
            keyClick(Qt.Key_Backtab);
            verify(findChild(dialog, "cancelButton").activeFocus);
            keyClick(Qt.Key_Backtab);
            verify(findChild(dialog, "descriptionField").activeFocus);
            keyClick(Qt.Key_Escape);
            waitClosed(view, "createEventDialog");
            compare(view.controller.groupList.count, 4);
        }

        function test_aGroupCreatedFromTheDashboardAppearsOnIt() {
            const view = openHome(asha, 4);
            mouseClick(findChild(view, "createGroupCard"));
            const dialog = openDialog(view, "createEventDialog");
            tryVerify(() => findChild(dialog, "nameField").activeFocus);
            typeText("  Beach Day ");
            keyClick(Qt.Key_Tab);
            typeText("Sand");
            // Enter in the description is a new line; the button creates.
            findChild(dialog, "createButton").forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            waitClosed(view, "createEventDialog");
            tryCompare(view.controller.groupList, "count", 5, 10000);
            verify(cardNamed(view, "Beach Day"));
        }

        function test_cancelAndTheCloseButtonCloseWithoutCreating() {
            const view = openHome(asha, 4);
            for (const button of ["cancelButton", "closeButton"]) {
                view.showCreateEventDialog();
                const dialog = openDialog(view, "createEventDialog");
                tryVerify(() => findChild(dialog, "nameField").activeFocus);
                typeText("Not Wanted");
                verify(HomeTest.pressAccessibly(findChild(dialog, button)), button);
                waitClosed(view, "createEventDialog");
            }
            wait(500);
            compare(view.controller.groupList.count, 4);
        }

        function test_joinDialogByKeyboard() {
            const view = openHome(gita, 0);
            const open = findChild(view, "joinGroupButton");
            compare(open.Accessible.name, "Join Group");
            open.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            const dialog = openDialog(view, "joinGroupDialog");
            const field = findChild(dialog, "codeField");
            tryVerify(() => field.activeFocus, 2000, "the code field takes the keyboard");
            compare(field.Accessible.name, "Invite code");
            compare(field.placeholderText, "Enter invite code");
            compare(findChild(dialog, "joinButton").Accessible.name, "Join");
            compare(findChild(dialog, "scanButton").Accessible.name, "Scan QR");
            compare(findChild(dialog, "closeButton").Accessible.name, "Close");

            // Digits only, at most eight.
            typeText("12ab3-4 5");
            compare(field.text, "12345");
            keyClick(Qt.Key_Return);
            const message = findChild(dialog, "joinError");
            tryCompare(message, "text", "Invite code must be 8 digits");
            verify(message.visible);
            typeText("678999");
            compare(field.text, "12345678");
            keyClick(Qt.Key_Tab);
            verify(findChild(dialog, "joinButton").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(dialog, "scanButton").activeFocus);
            keyClick(Qt.Key_Escape);
            waitClosed(view, "joinGroupDialog");
        }

        function test_aJoinOpensTheGroupAndReloadsTheDashboard() {
            const view = openHome(gita, 0);
            view.showJoinGroupDialog("", "");
            const dialog = openDialog(view, "joinGroupDialog");
            tryVerify(() => findChild(dialog, "codeField").activeFocus);
            typeText("13572468");
            keyClick(Qt.Key_Return);
            waitClosed(view, "joinGroupDialog");
            compare(HomeTest.requestedRoutes(), ["/home", "/group-detail"]);
            tryCompare(view.controller.groupList, "count", 1, 10000);
            verify(cardNamed(view, "Family Diwali"));
        }

        function test_aFailedJoinKeepsTheDialogAndTheCode() {
            const view = openHome(gita, 0);
            view.showJoinGroupDialog("", "");
            const dialog = openDialog(view, "joinGroupDialog");
            tryVerify(() => findChild(dialog, "codeField").activeFocus);
            typeText("77778888");
            verify(HomeTest.pressAccessibly(findChild(dialog, "joinButton")));
            tryCompare(findChild(dialog, "joinError"), "text", "This group is full and not accepting new members.", 10000);
            verify(dialog.opened);
            compare(findChild(dialog, "codeField").text, "77778888");
            compare(HomeTest.requestedRoutes(), ["/home"]);
        }

        function test_aFailedJoinFromALinkOpensTheDialogPrefilled() {
            const view = openHome(gita, 0);
            HomeTest.useWindowOf(view);
            HomeTest.deliverLink("lumivast://join?invite=99999999");
            const question = findChild(view, "inviteJoinDialog");
            tryCompare(question, "opened", true);
            mouseClick(findChild(question.contentItem, "inviteJoinButton"));
            const dialog = openDialog(view, "joinGroupDialog");
            compare(findChild(dialog, "codeField").text, "99999999");
            const message = findChild(dialog, "joinError");
            compare(message.text, "Invalid invite code. Please check and try again.");
            verify(message.visible);
            // Join retries; corrected, it joins.
            tryVerify(() => findChild(dialog, "codeField").activeFocus);
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_Return);
            tryCompare(message, "text", "Invite code must be 8 digits");
            typeText("7");
            keyClick(Qt.Key_Return);
            tryCompare(message, "text", "Invalid invite code. Please check and try again.", 10000);
            verify(dialog.opened);
        }

        function test_theCopyChipCopiesTheInviteLink() {
            const view = openHome(asha, 4);
            const goa = cardNamed(view, "Goa Trip 2026");
            const chip = findChild(goa, "copyLinkChip");
            compare(chip.inviteCode, "11112222");
            compare(chip.Accessible.name, "Copy Link");
            compare(chip.Accessible.role, Accessible.Button);
            const link = Helpers.buildInviteUrl("11112222");
            verify(link.endsWith("/join?invite=11112222"), link);
            Clipboard.setText("something else");
            mouseClick(chip);
            compare(Clipboard.text(), link);
            verify(chip.copied);
            compare(findChild(chip, "chipLabel").text, "Copied");
            compare(HomeTest.toasts()[0].message, "Invite link copied");
            // The card itself did not open the group.
            compare(HomeTest.requestedRoutes(), ["/home"]);

            // Each press copies again and says so again; the look returns after 1.8 s.
            Clipboard.setText("something else");
            verify(HomeTest.pressAccessibly(chip));
            compare(Clipboard.text(), link);
            compare(HomeTest.toasts().length, 2);
            wait(1500);
            verify(chip.copied, "a second press restarts the copied look");
            tryCompare(findChild(chip, "chipLabel"), "text", "Copy Link", 1000);
            verify(!chip.copied);
        }
    }
}
