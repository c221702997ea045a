import QtQuick
import QtTest
import Lumivast

// The settings and all-members screens used with the keyboard alone: every control is reached by
// Tab and has a name, and rename, remove and delete run from the keys.
Item {
    id: scene
    width: 1280
    height: 800

    readonly property string bookClub: "a0000000-0000-4000-8000-000000000012"

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    TestCase {
        name: "GroupSettingsKeyboard"
        when: windowShown

        function shoot(name) {
            const dir = SettingsTest.screenshotDir();
            if (dir === "")
                return;
            waitForRendering(stack, 3000);
            wait(400);
            grabImage(stack).save(dir + "/" + name + ".png");
        }

        function focused() {
            return stack.Window.activeFocusItem;
        }

        // Tabs round the screen once; answers the items reached, in order, each once.
        function tabRound(limit) {
            const items = [];
            for (let i = 0; i < limit; ++i) {
                keyClick(Qt.Key_Tab);
                const item = focused();
                if (item === null || items.indexOf(item) >= 0)
                    break;
                items.push(item);
            }
            return items;
        }

        function itemNamed(items, name) {
            for (const item of items) {
                if (item.Accessible.name === name)
                    return item;
            }
            return null;
        }

        function openSettings() {
            verify(SettingsTest.signIn("+15555550110"));
            Navigator.replaceAll(Routes.home);
            Navigator.push(Routes.groupSettings, {
                    "groupId": scene.bookClub
                });
            tryVerify(() => stack.currentItem && stack.currentItem.controller && stack.currentItem.controller.hasGroup && !stack.currentItem.controller.loading, 15000);
            return stack.currentItem;
        }

        function test_everySettingsControlIsReachedAndNamed() {
            const page = openSettings();
            shoot("group-settings");
            findChild(page, "backButton").forceActiveFocus();
            const items = [focused()].concat(tabRound(80));
            const names = items.map(item => item.Accessible.name);
            for (let i = 0; i < items.length; ++i)
                verify(names[i] !== undefined && names[i] !== "", "unnamed control at Tab stop " + i + ": " + items[i]);
            for (const expected of ["Back", "Change group picture", "Edit group name", "Copy invite code 97531864", "Copy Link", "View all", "Delete", "Hana Ito, Owner", "Reader 01, Full Access", "Actions for Reader 01"])
                verify(names.indexOf(expected) >= 0, expected + " not reached; reached: " + names.join(" | "));
            // The owner's own row offers no actions.
            verify(names.indexOf("Actions for Hana Ito") < 0);
        }

        function test_renameByKeyboard() {
            const page = openSettings();
            const edit = findChild(page, "editNameButton");
            edit.forceActiveFocus();
            keyClick(Qt.Key_Return);
            const field = findChild(page, "groupNameField");
            tryVerify(() => field.activeFocus);
            compare(field.text, "Book Club");
            shoot("rename-dialog");
            // One character is refused in the dialog and nothing is sent.
            keyClick(Qt.Key_A, Qt.ControlModifier);
            keyClick("X");
            keyClick(Qt.Key_Return);
            verify(findChild(page, "groupNameProblem").visible);
            compare(SettingsTest.serviceGroup(scene.bookClub).name, "Book Club");
            keyClick(Qt.Key_A, Qt.ControlModifier);
            for (const c of "Readers Guild")
                keyClick(c);
            keyClick(Qt.Key_Return);
            tryVerify(() => SettingsTest.serviceGroup(scene.bookClub).name === "Readers Guild", 10000);
            tryCompare(page.controller, "groupName", "Readers Guild");
            tryCompare(findChild(page, "renameDialog"), "visible", false);

            // Escape closes the dialog without a change.
            edit.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryVerify(() => field.activeFocus);
            keyClick("!");
            keyClick(Qt.Key_Escape);
            tryCompare(findChild(page, "renameDialog"), "visible", false);
            compare(SettingsTest.serviceGroup(scene.bookClub).name, "Readers Guild");
        }

        // This build has no ad network, so the card stays hidden even for the owner; shown as it
        // is where ads run, its switch is reached by Tab, named, and stores the flag.
        function test_adsCardWhereAdsRun() {
            const page = openSettings();
            const card = findChild(page, "adsCard");
            verify(!card.visible);
            card.visible = true;
            findChild(page, "backButton").forceActiveFocus();
            const items = tabRound(80);
            const adsSwitch = itemNamed(items, "Show Ads");
            verify(adsSwitch !== null, "the ads switch is not reached by Tab");
            compare(adsSwitch.checked, false);
            adsSwitch.forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryVerify(() => SettingsTest.serviceGroup(scene.bookClub).show_ads === true, 10000);
            tryCompare(page.controller, "showAds", true);
            keyClick(Qt.Key_Space);
            tryVerify(() => SettingsTest.serviceGroup(scene.bookClub).show_ads === false, 10000);
            tryCompare(adsSwitch, "checked", false);
        }

        function test_deleteKeyAsksToRemoveAMemberAndEscapeKeepsThem() {
            const page = openSettings();
            findChild(page, "backButton").forceActiveFocus();
            const items = tabRound(80);
            const row = itemNamed(items, "Reader 02, Full Access");
            verify(row !== null);
            const member = page.controller.members[2];
            compare(member.name, "Reader 02");
            row.forceActiveFocus();
            keyClick(Qt.Key_Delete);
            const dialog = findChild(page, "removeMemberDialog");
            tryCompare(dialog, "opened", true);
            compare(dialog.message, "Remove Reader 02 from this group? They can rejoin with the invite code.");
            shoot("remove-member-dialog");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "visible", false);
            compare(SettingsTest.serviceMembership(member.memberId), 1);

            // Confirmed by keyboard: Tab from "Cancel" to "Remove", then Enter.
            row.forceActiveFocus();
            keyClick(Qt.Key_Delete);
            tryCompare(dialog, "opened", true);
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Return);
            tryVerify(() => SettingsTest.serviceMembership(member.memberId) === 0, 10000);
            tryCompare(page.controller, "memberCount", 44);
        }

        function test_deleteByKeyboardLandsOnTheDashboard() {
            const page = openSettings();
            findChild(page, "deleteGroupButton").forceActiveFocus();
            keyClick(Qt.Key_Return);
            const dialog = findChild(page, "deleteDialog");
            tryCompare(dialog, "opened", true);
            shoot("delete-dialog");
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Return);
            tryCompare(Navigator, "currentRoute", Routes.home, 10000);
            compare(Navigator.depth, 1);
            tryVerify(() => SettingsTest.serviceGroup(scene.bookClub).name === undefined, 10000);
        }

        function test_allMembersByKeyboard() {
            const settings = openSettings();
            findChild(settings, "viewAllMembersButton").forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(Navigator, "currentRoute", Routes.allMembers);
            const page = stack.currentItem;
            tryVerify(() => page.controller && page.controller.members.length === 20, 15000);
            tryVerify(() => findChild(page, "memberSearchField").activeFocus);
            shoot("all-members");
            const items = [focused()].concat(tabRound(80));
            const names = items.map(item => item.Accessible.name);
            for (let i = 0; i < items.length; ++i)
                verify(names[i] !== undefined && names[i] !== "", "unnamed control at Tab stop " + i + ": " + items[i]);
            for (const expected of ["Search members", "Back", "Refresh", "Hana Ito, Owner"])
                verify(names.indexOf(expected) >= 0, expected + " not reached; reached: " + names.join(" | "));

            // The search waits for a pause and shows progress meanwhile.
            const field = findChild(page, "memberSearchField");
            field.forceActiveFocus();
            for (const c of "Reader 4")
                keyClick(c);
            verify(page.controller.searching);
            tryVerify(() => !page.controller.searching && page.controller.members.length === 5, 10000);
            shoot("all-members-search");
            const clear = findChild(page, "clearSearchButton");
            verify(clear.visible);
            clear.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryVerify(() => page.controller.members.length === 20, 10000);
            compare(field.text, "");

            // A row's actions: Down from the search reaches the list; Delete on a view-only
            // member asks first.
            field.forceActiveFocus();
            keyClick(Qt.Key_Down);
            const list = findChild(page, "memberList");
            tryVerify(() => list.activeFocus);
            list.currentIndex = 10;
            const target = page.controller.members[10];
            compare(target.accessLevel, "view");
            keyClick(Qt.Key_Delete);
            const dialog = findChild(page, "memberConfirmDialog");
            tryCompare(dialog, "opened", true);
            compare(dialog.title, "Remove member");
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Return);
            tryVerify(() => SettingsTest.serviceMembership(target.memberId) === 0, 10000);
            compare(page.controller.members.length, 19);

            // F5 reloads.
            list.forceActiveFocus();
            keyClick(Qt.Key_F5);
            tryVerify(() => !page.controller.loading && page.controller.members.length === 20, 10000);
        }

        function bookClubCard() {
            const grid = findChild(stack.currentItem, "groupGrid");
            if (grid === null || grid.count !== 1 || grid.itemAtIndex(0) === null)
                return null;
            return findChild(grid.itemAtIndex(0), "groupCard");
        }

        // Dashboard card -> settings -> rename -> back: the dashboard shows the new name; the
        // group page's app bar opens the settings too. Both entry points by keyboard.
        function test_entryPointsAndARenameSeenOnTheDashboard() {
            verify(SettingsTest.signIn("+15555550110"));
            Navigator.replaceAll(Routes.home);
            tryVerify(() => bookClubCard() !== null, 15000);
            const card = bookClubCard();
            compare(card.name, "Book Club");
            const cardSettings = findChild(card, "settingsButton");
            verify(cardSettings.visible);
            compare(cardSettings.Accessible.name, "Group Settings");
            findChild(card, "deleteButton").forceActiveFocus();
            keyClick(Qt.Key_Tab);
            verify(cardSettings.activeFocus, "Tab reaches the card's settings action");
            keyClick(Qt.Key_Return);
            tryCompare(Navigator, "currentRoute", Routes.groupSettings);
            const page = stack.currentItem;
            tryVerify(() => page.controller && page.controller.hasGroup && !page.controller.loading, 15000);
            findChild(page, "editNameButton").forceActiveFocus();
            keyClick(Qt.Key_Return);
            const field = findChild(page, "groupNameField");
            tryVerify(() => field.activeFocus);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            for (const c of "Readers Guild")
                keyClick(c);
            keyClick(Qt.Key_Return);
            tryCompare(page.controller, "groupName", "Readers Guild", 10000);
            findChild(page, "backButton").forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(Navigator, "currentRoute", Routes.home);
            tryVerify(() => bookClubCard() !== null && bookClubCard().name === "Readers Guild", 10000);
            shoot("dashboard-after-rename");

            Navigator.push(Routes.groupDetail, {
                "groupId": scene.bookClub
            });
            let appBarSettings = null;
            tryVerify(() => (appBarSettings = findChild(stack.currentItem, "settingsButton")) !== null && appBarSettings.visible, 15000);
            compare(appBarSettings.Accessible.name, "Group Settings");
            findChild(stack.currentItem, "addPersonButton").forceActiveFocus();
            keyClick(Qt.Key_Tab);
            verify(appBarSettings.activeFocus, "Tab reaches the app bar's settings button");
            keyClick(Qt.Key_Return);
            tryCompare(Navigator, "currentRoute", Routes.groupSettings);
            tryCompare(stack.currentItem.controller, "groupName", "Readers Guild", 15000);
        }
    }
}
