import QtQuick
import QtTest
import Lumivast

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

    // The root's shell, drawn over the dashboard as in the window.
    Component {
        id: shellComponent

        DesktopShell {
            anchors.fill: parent
        }
    }

    Component {
        id: signalSpy

        SignalSpy {
        }
    }

    TestCase {
        name: "Home"
        when: windowShown

        readonly property string asha: "+15555550101"
        readonly property string gita: "+15555550109"

        function init() {
            verify(HomeTest.dismissToasts());
        }

        /// The home screen signed in as `phone`, its first load done.
        function openHome(phone, groups) {
            verify(HomeTest.signIn(phone));
            const view = createTemporaryObject(homeComponent, scene);
            verify(view);
            tryCompare(view.controller, "isLoading", false, 10000);
            tryCompare(view.controller.groupList, "count", groups, 10000);
            waitForRendering(view);
            return view;
        }

        function cards(view) {
            const grid = findChild(view, "groupGrid");
            const result = [];
            for (let i = 0; i < grid.count; ++i) {
                const cell = grid.itemAtIndex(i);
                verify(cell, "card " + i + " is not built");
                result.push(findChild(cell, "groupCard"));
            }
            return result;
        }

        function cardNamed(view, name) {
            return cards(view).find(card => card.name === name);
        }

        function test_cardsAndSummaryOfANamedUser() {
            const view = openHome(asha, 4);
            const names = cards(view).map(card => card.name);
            compare(names, ["City Marathon 2026", "Family Diwali", "Goa Trip 2026", "Ben's Wedding"]);
            compare(findChild(view, "eventsCount").text, "4");
            verify(findChild(view, "eventsHeader").visible);
            verify(!findChild(view, "emptyState").visible);

            // The owner's actions on her own groups only.
            for (const card of cards(view)) {
                const owned = card.name === "Family Diwali" || card.name === "Goa Trip 2026";
                compare(findChild(card, "deleteButton").visible, owned, card.name);
                compare(findChild(card, "memberView").visible, !owned, card.name);
            }
            // A picture where the group has one, the backdrop elsewhere.
            verify(findChild(cardNamed(view, "Goa Trip 2026"), "avatar").active);
            verify(!findChild(cardNamed(view, "Ben's Wedding"), "avatar").active);
            const diwali = cardNamed(view, "Family Diwali");
            compare(findChild(diwali, "visibilityText").text, "Public");
            compare(findChild(cardNamed(view, "Goa Trip 2026"), "visibilityText").text, "Private");
            verify(findChild(diwali, "createdText").text.startsWith("Created "));
            const total = findChild(view, "totalPhotosCard");
            compare(findChild(total, "statValue").text, String(view.controller.totalPhotos));
            verify(view.controller.totalPhotos > 2000);
            compare(findChild(total, "statSubtitle").text, "across 4 groups");
            tryCompare(findChild(findChild(view, "photosRemainingCard"), "statValue"), "text", "488");
        }

        function test_accessibleNames() {
            const view = openHome(asha, 4);
            const goa = cardNamed(view, "Goa Trip 2026");
            compare(goa.Accessible.role, Accessible.Button);
            verify(goa.Accessible.name.startsWith("Goa Trip 2026, Private, Created "), goa.Accessible.name);
            verify(goa.Accessible.name.endsWith(" Photos, 3 Members"), goa.Accessible.name);
            const remove = findChild(goa, "deleteButton");
            compare(remove.Accessible.role, Accessible.Button);
            compare(remove.Accessible.name, "Delete Group");
            compare(remove.Accessible.description, "Goa Trip 2026");
            compare(findChild(view, "searchField").Accessible.name, "Search groups");
            compare(findChild(view, "refreshButton").Accessible.name, "Refresh");
            compare(findChild(view, "totalPhotosCard").Accessible.name.split(",")[0].split(":")[0], "Total Photos");
        }

        function test_keyboardReachesSearchCardsAndActions() {
            const view = openHome(asha, 4);
            const field = findChild(view, "searchField");
            keyClick(Qt.Key_F, Qt.ControlModifier);
            verify(field.activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "joinGroupButton").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "refreshButton").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(view, "createGroupCard").activeFocus, "the summary's create card follows");
            const all = cards(view);
            keyClick(Qt.Key_Tab);
            verify(all[0].activeFocus, "the first card follows the summary");
            keyClick(Qt.Key_Tab);
            verify(findChild(all[0], "copyLinkChip").activeFocus, "then its invite chip");
            // The marathon is not hers: no actions, so Tab goes on to the next card, its chip
            // and then into its actions.
            keyClick(Qt.Key_Tab);
            verify(all[1].activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(all[1], "copyLinkChip").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findChild(all[1], "deleteButton").activeFocus);

            // Arrow keys move between cards, by row and by column.
            all[0].forceActiveFocus();
            keyClick(Qt.Key_Right);
            verify(all[1].activeFocus);
            keyClick(Qt.Key_Left);
            verify(all[0].activeFocus);
            const grid = findChild(view, "groupGrid");
            verify(grid.columns > 1 && grid.columns < 4);
            keyClick(Qt.Key_Down);
            verify(all[grid.columns].activeFocus);
            keyClick(Qt.Key_Up);
            verify(all[0].activeFocus);
            keyClick(Qt.Key_Left);
            verify(all[0].activeFocus, "nothing before the first card");
        }

        function test_aCardOpensItsGroupAndItsButtonsKeepTheirOwn() {
            const view = openHome(asha, 4);
            const opens = [
                (card) => mouseClick(card, card.width / 2, card.height / 3),
                (card) => { card.forceActiveFocus(); keyClick(Qt.Key_Return); },
                (card) => { card.forceActiveFocus(); keyClick(Qt.Key_Enter); },
                (card) => { card.forceActiveFocus(); keyClick(Qt.Key_Space); },
                (card) => verify(HomeTest.pressAccessibly(card))
            ];
            const settled = createTemporaryObject(signalSpy, view, {target: view.controller, signalName: "groupsSettled"});
            for (let i = 0; i < opens.length; ++i) {
                // Each return reloads the cards: take the one on screen now.
                const card = cardNamed(view, "Goa Trip 2026");
                const groupId = card.groupId;
                settled.clear();
                opens[i](card);
                compare(Navigator.currentRoute, Routes.groupDetail, "way " + i);
                compare(Navigator.currentArguments.groupId, groupId, "way " + i);
                compare(Navigator.depth, 2, "way " + i);
                verify(Navigator.pop());
                settled.wait(10000);
            }

            // Coming back reloads the grid without the loading state.
            const goa = cardNamed(view, "Goa Trip 2026");
            settled.clear();
            let showedLoading = false;
            view.controller.changed.connect(() => showedLoading = showedLoading || view.controller.isLoading);
            mouseClick(goa, goa.width / 2, goa.height / 3);
            verify(Navigator.pop());
            settled.wait(10000);
            verify(!showedLoading);
            compare(view.controller.groupList.count, 4);

            // The delete button asks about deleting and opens nothing.
            const dialog = findChild(view, "deleteDialog");
            const diwali = cardNamed(view, "Family Diwali");
            mouseClick(findChild(diwali, "deleteButton"));
            tryCompare(dialog, "opened", true);
            compare(Navigator.currentRoute, "/home");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "opened", false);
            findChild(diwali, "deleteButton").forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "opened", true);
            compare(Navigator.currentRoute, "/home");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "opened", false);
            compare(Navigator.depth, 1);
        }

        function test_theUploadingCardSaysSo() {
            const view = openHome(asha, 4);
            const goa = cardNamed(view, "Goa Trip 2026");
            const diwali = cardNamed(view, "Family Diwali");
            verify(!findChild(goa, "uploadingIndicator").visible);
            HomeTest.markUploading(view.controller.groupList, goa.groupId);
            tryCompare(findChild(goa, "uploadingIndicator"), "visible", true);
            verify(!findChild(diwali, "uploadingIndicator").visible);
            verify(goa.Accessible.name.endsWith(", Uploading to this group…"), goa.Accessible.name);
            HomeTest.markUploading(view.controller.groupList, diwali.groupId);
            tryCompare(findChild(goa, "uploadingIndicator"), "visible", false);
            verify(findChild(diwali, "uploadingIndicator").visible);
            HomeTest.markUploading(view.controller.groupList, "");
            tryCompare(findChild(diwali, "uploadingIndicator"), "visible", false);
        }

        function test_searchFieldNarrowsTheGrid() {
            const view = openHome(asha, 4);
            keyClick(Qt.Key_F, Qt.ControlModifier);
            keySequence("g");
            keySequence("o");
            keySequence("a");
            compare(view.controller.searchQuery, "goa");
            tryCompare(view.controller.groupList, "count", 1, 5000);
            compare(cards(view)[0].name, "Goa Trip 2026");
            // The total still counts every group.
            compare(findChild(findChild(view, "totalPhotosCard"), "statSubtitle").text, "across 4 groups");
            keySequence("z");
            tryCompare(view.controller.groupList, "count", 0, 5000);
            wait(50);
            verify(findChild(view, "emptyState").visible);

            // Ctrl+F selects the text, so typing replaces it; clearing shows every group at once.
            keyClick(Qt.Key_F, Qt.ControlModifier);
            keyClick(Qt.Key_Backspace);
            compare(view.controller.groupList.count, 4);
        }

        function test_f5ReloadsWithTheSpinner() {
            const view = openHome(asha, 4);
            verify(HomeTest.failGroupReads({
                        "delay_ms": 1500,
                        "status": 200,
                        "body": []
                    }, 1));
            keyClick(Qt.Key_F5);
            verify(view.controller.isLoading);
            verify(findChild(view, "loadingSpinner").visible);
            verify(!findChild(view, "groupGrid").visible);
            verify(!findChild(view, "refreshButton").enabled);
            tryCompare(view.controller, "isLoading", false, 5000);
            verify(findChild(view, "groupGrid").visible);
            verify(findChild(view, "emptyState").visible);
            // The refresh button reloads too.
            mouseClick(findChild(view, "refreshButton"));
            tryCompare(view.controller.groupList, "count", 4, 5000);
        }

        function test_failedLoadShowsTheErrorPanelAndRetries() {
            const view = openHome(asha, 4);
            verify(HomeTest.failGroupReads({
                        "status": 503
                    }, 1));
            keyClick(Qt.Key_F5);
            const panel = findChild(view, "errorPanel");
            tryCompare(panel, "visible", true, 5000);
            verify(!findChild(view, "groupGrid").visible);
            compare(view.controller.error, "Server is temporarily unavailable. Please try again later.");
            const retry = findChild(view, "retryLink");
            compare(retry.text, "Retry");
            mouseClick(retry);
            tryCompare(findChild(view, "groupGrid"), "visible", true, 5000);
            verify(!panel.visible);
            compare(view.controller.groupList.count, 4);
        }

        function test_deleteAsksFirst() {
            const view = openHome(asha, 4);
            const dialog = findChild(view, "deleteDialog");
            mouseClick(findChild(cardNamed(view, "Family Diwali"), "deleteButton"));
            tryCompare(dialog, "opened", true);
            compare(dialog.title, "Delete Group");
            compare(dialog.message, "Are you sure you want to delete \"Family Diwali\"? This cannot be undone.");
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "opened", false);
            wait(300);
            compare(view.controller.groupList.count, 4);
            compare(HomeTest.toasts().length, 0);
            mouseClick(findChild(cardNamed(view, "Family Diwali"), "deleteButton"));
            tryCompare(dialog, "opened", true);
            mouseClick(findChild(dialog.contentItem, "confirmButton"));
            tryCompare(view.controller.groupList, "count", 3, 10000);
            compare(HomeTest.toasts()[0].message, "Group deleted");
            verify(!cards(view).some(card => card.name === "Family Diwali"));
        }

        function test_aJoinFromALinkClosesTheOpenDialog() {
            const view = openHome(gita, 0);
            HomeTest.useWindowOf(view);
            const sidebar = createTemporaryObject(shellComponent, scene).sidebar;
            verify(sidebar);
            mouseClick(findChild(sidebar, "logoutItem"));
            tryCompare(sidebar.logoutDialog, "opened", true);
            verify(view.controller.isJoiningFromLink === false);
            HomeTest.deliverLink("lumivast://join?invite=13572468");
            // The link asks first, over what is open; nothing is joined meanwhile.
            const question = findChild(view, "inviteJoinDialog");
            tryCompare(question, "opened", true);
            compare(question.title, "Join a group?");
            compare(findChild(question.contentItem, "inviteQuestion").text,
                    "An invite link was opened (code ending in 2468). Join the group it invites you to?");
            compare(findChild(question.contentItem, "inviteJoinButton").Accessible.name, "Join");
            compare(findChild(question.contentItem, "inviteNotNowButton").Accessible.name, "Not now");
            verify(sidebar.logoutDialog.opened);
            wait(1500);
            verify(!view.controller.isJoiningFromLink);
            compare(HomeTest.requestedRoutes(), ["/home"]);
            mouseClick(findChild(question.contentItem, "inviteJoinButton"));
            tryCompare(question, "opened", false);
            tryCompare(view.controller, "isJoiningFromLink", true);
            tryCompare(view.controller, "isJoiningFromLink", false, 10000);
            compare(HomeTest.requestedRoutes(), ["/home", "/group-detail"]);
            compare(HomeTest.toasts()[0].message, "Joined \"Family Diwali\" successfully!");
            // Closed as a "no": still signed in, still on the dashboard's stack.
            tryCompare(sidebar.logoutDialog, "opened", false);
            // The dashboard reloads quietly when the groups' owner announces the join.
            tryCompare(view.controller.groupList, "count", 1, 10000);
        }

        function test_notNowAndEscapeDeclineALink() {
            const view = openHome(gita, 0);
            HomeTest.useWindowOf(view);
            const question = findChild(view, "inviteJoinDialog");
            HomeTest.deliverLink("lumivast://join?invite=13572468");
            tryCompare(question, "opened", true);
            // The keyboard starts on the answer that changes nothing.
            tryVerify(() => findChild(question.contentItem, "inviteNotNowButton").activeFocus);
            keyClick(Qt.Key_Space);
            tryCompare(question, "opened", false);
            compare(view.controller.askedInviteCode, "");

            HomeTest.deliverLink("lumivast://join?invite=11112222");
            tryCompare(question, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(question, "opened", false);
            compare(view.controller.askedInviteCode, "");
            wait(1500);
            verify(!view.controller.isJoiningFromLink);
            compare(HomeTest.requestedRoutes(), ["/home"]);
            compare(HomeTest.toasts().length, 0);
            compare(view.controller.groupList.count, 0);
        }

        function test_emptyAccount() {
            const view = openHome(gita, 0);
            verify(findChild(view, "emptyState").visible);
            verify(!findChild(view, "eventsHeader").visible);
            compare(findChild(findChild(view, "totalPhotosCard"), "statSubtitle").text, "across 0 groups");
        }
    }
}
