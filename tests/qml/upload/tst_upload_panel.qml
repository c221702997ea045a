import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1100
    height: 760

    readonly property var group: ({
            "group_id": "g1",
            "name": "Goa Trip 2026",
            "folders": [{
                    "folder_id": "f1",
                    "name": "Day 1"
                }]
        })

    Component {
        id: panelComponent

        DesktopUploadPanel {
            anchors.fill: parent
            groupId: "g1"
            group: scene.group
            focus: true
        }
    }
    Component {
        id: qualityDialogComponent

        DesktopQualityDialog {
        }
    }
    Component {
        id: summaryComponent

        UploadConfirmationContent {
        }
    }
    Component {
        id: sheetComponent

        UploadActionSheet {
        }
    }
    Component {
        id: viewerComponent

        LocalImageViewer {
        }
    }
    Component {
        id: outOfPhotosComponent

        OutOfPhotosCard {
        }
    }

    SignalSpy {
        id: closedSpy
        signalName: "closed"
    }
    SignalSpy {
        id: chosenSpy
        signalName: "chosen"
    }

    TestCase {
        name: "UploadPanel"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            const children = item.children || [];
            for (let i = 0; i < children.length; ++i) {
                const found = findNamed(children[i], name);
                if (found)
                    return found;
            }
            if (item.contentItem && item.contentItem !== item) {
                const found = findNamed(item.contentItem, name);
                if (found)
                    return found;
            }
            return null;
        }
        function countNamed(item, name) {
            let count = item.objectName === name && item.visible ? 1 : 0;
            const children = item.children || [];
            for (let i = 0; i < children.length; ++i)
                count += countNamed(children[i], name);
            return count;
        }
        function createPanel() {
            const panel = createTemporaryObject(panelComponent, scene);
            verify(panel);
            closedSpy.target = panel;
            closedSpy.clear();
            const sheet = findNamed(panel, "uploadSheet");
            tryCompare(sheet, "x", 0);
            return panel;
        }
        // The name a screen reader hears for the item that holds the keyboard.
        function focusedName() {
            const item = scene.Window.activeFocusItem;
            return item ? item.Accessible.name : "";
        }

        function test_panelSeedsTheGroupsFolders() {
            const panel = createPanel();
            compare(findNamed(panel, "panelGroupName").text, "Goa Trip 2026");
            const buckets = panel.controller.buckets;
            compare(buckets.length, 2);
            compare(buckets[0].name, "All Photos");
            compare(buckets[1].name, "Day 1");
            compare(buckets[1].kind, "dbFolder");
            compare(findNamed(panel, "emptyTitle").text, "Drag folders or photos here");
            verify(!findNamed(panel, "startUploadButton").visible);
            // Without a session the credits cannot be read: the badge shows the stand-in.
            tryCompare(panel.controller, "limitsLoaded", true);
            compare(findNamed(panel, "creditsBadge").visible, true);
            compare(panel.controller.creditsRemaining, 999);
        }

        function test_droppingAFolderMakesItsBucket() {
            const panel = createPanel();
            const folder = PanelTest.makeFolder("Trip", 12);
            const area = findNamed(panel, "panelDropArea");
            verify(PanelTest.dropUrls(area, [PanelTest.fileUrl(folder)]));
            tryCompare(panel.controller, "photoCount", 12);
            const buckets = panel.controller.buckets;
            compare(buckets.length, 3);
            compare(buckets[2].name, "Trip");
            compare(buckets[2].kind, "local");
            compare(buckets[2].photoCount, 12);
            compare(panel.controller.activeBucketId, buckets[2].id);
            compare(findNamed(panel, "photoCountText").text, "12 photos");
            compare(findNamed(panel, "startUploadButton").text, "Upload 12 Photos");
            tryCompare(findNamed(panel, "panelPhotoGrid"), "count", 12);
            compare(panel.controller.destinationLabel, "Trip");
        }

        function test_dragHoverSaysWhereTheDropGoes() {
            const panel = createPanel();
            const area = findNamed(panel, "panelDropArea");
            const folder = PanelTest.makeFolder("Hover", 1);
            PanelTest.hoverUrls(area, [PanelTest.fileUrl(folder)], false);
            tryCompare(panel, "dragHover", true);
            compare(findNamed(panel, "emptyTitle").text, "Drop to add to All Photos");
            PanelTest.hoverUrls(area, [], true);
            tryCompare(panel, "dragHover", false);
            panel.controller.createLocalBucket("Beach");
            PanelTest.hoverUrls(area, [PanelTest.fileUrl(folder)], false);
            tryCompare(findNamed(panel, "emptyTitle"), "text", "Drop to add to \"Beach\"");
            PanelTest.hoverUrls(area, [], true);
        }

        function test_aLargeBucketBuildsOnlyTheVisibleTiles() {
            const panel = createPanel();
            const folder = PanelTest.makeFolder("Many", 600);
            verify(PanelTest.dropUrls(findNamed(panel, "panelDropArea"), [PanelTest.fileUrl(folder)]));
            tryCompare(panel.controller, "photoCount", 600, 20000);
            const grid = findNamed(panel, "panelPhotoGrid");
            tryCompare(grid, "count", 600);
            waitForRendering(grid);
            const built = countNamed(grid.contentItem, "localPhoto");
            verify(built > 0, "some tiles are shown");
            verify(built < 100, "only the visible tiles exist, not " + built);
        }

        function test_keyboardReachesEveryControlByName() {
            const panel = createPanel();
            const folder = PanelTest.makeFolder("Keys", 3);
            verify(PanelTest.dropUrls(findNamed(panel, "panelDropArea"), [PanelTest.fileUrl(folder)]));
            tryCompare(panel.controller, "photoCount", 3);
            panel.forceActiveFocus();
            const seen = [];
            for (let i = 0; i < 14; ++i) {
                keyClick(Qt.Key_Tab);
                const name = focusedName();
                verify(name !== "", "the focused item has a name (after " + seen.join(", ") + ")");
                seen.push(name);
            }
            for (const expected of ["All Photos", "Day 1", "Keys", "Remove folder Keys", "New folder", "Folders", "Images", "Upload 3 Photos", "Close"])
                verify(seen.indexOf(expected) >= 0, expected + " is reached: " + seen.join(", "));
        }

        function test_newFolderInputByKeyboard() {
            const panel = createPanel();
            const starter = findNamed(panel, "newFolderButton");
            starter.forceActiveFocus();
            keyClick(Qt.Key_Return);
            const field = findNamed(panel, "newFolderField");
            tryCompare(field, "activeFocus", true);
            keyClick(Qt.Key_Escape);
            compare(panel.controller.buckets.length, 2, "cancel makes nothing");
            verify(!closedSpy.count, "Escape in the field does not close the panel");
            keyClick(Qt.Key_Return);
            tryCompare(field, "activeFocus", true);
            keyClick(Qt.Key_Space);
            keyClick(Qt.Key_Space);
            keyClick(Qt.Key_Return);
            compare(panel.controller.buckets.length, 2, "a blank name makes nothing");
            starter.forceActiveFocus();
            keyClick(Qt.Key_Space);
            for (const letter of "Sunset")
                keyClick(letter);
            keyClick(Qt.Key_Enter);
            compare(panel.controller.buckets.length, 3);
            compare(panel.controller.buckets[2].name, "Sunset");
            compare(panel.controller.activeBucketId, panel.controller.buckets[2].id);
            compare(findNamed(panel, "emptyTitle").text, "No photos in this folder yet");
        }

        function test_escapeClosesThePanelWhenNothingIsUnfinished() {
            const panel = createPanel();
            verify(panel.controller.canClose);
            panel.forceActiveFocus();
            keyClick(Qt.Key_Escape);
            tryCompare(closedSpy, "count", 1);
        }

        function test_confirmDialog() {
            const dialog = createTemporaryObject(qualityDialogComponent, scene);
            let answers = [];
            dialog.ask(10, 12, "1 folders", answer => answers.push(answer));
            tryCompare(dialog, "opened", true);
            compare(findNamed(dialog.contentItem, "destinationRow").value, "1 folders");
            compare(scene.Window.activeFocusItem.objectName, "cancelButton");
            const upload = findNamed(dialog.contentItem, "uploadButton");
            // Medium costs 2 a photo: 20 needed, only 12 there.
            findNamed(dialog.contentItem, "qualityPill_1").activate();
            verify(!upload.enabled);
            compare(findNamed(dialog.contentItem, "shortfallMessage").text, "Not enough credits at Medium (2× cost). Switch to Low, remove 4 photos, or upgrade.");
            findNamed(dialog.contentItem, "qualityPill_0").activate();
            verify(upload.enabled);
            keyClick(Qt.Key_Escape);
            tryCompare(dialog, "opened", false);
            compare(answers, [false]);
            dialog.ask(2, 12, "All photos", answer => answers.push(answer));
            tryCompare(dialog, "opened", true);
            upload.forceActiveFocus();
            keyClick(Qt.Key_Space);
            tryCompare(dialog, "opened", false);
            compare(answers, [false, true]);
        }

        function test_summaryMediumToLow() {
            const dialog = createTemporaryObject(summaryComponent, scene);
            const confirmedSpy = signalSpy.createObject(dialog, {
                    "target": dialog,
                    "signalName": "confirmed"
                });
            dialog.show(10, 12);
            tryCompare(dialog, "opened", true);
            findNamed(dialog.contentItem, "summaryQuality").tierSelected(1);
            const banner = findNamed(dialog.contentItem, "bannerText");
            const button = findNamed(dialog.contentItem, "confirmUploadButton");
            verify(banner.visible);
            verify(!button.enabled);
            findNamed(dialog.contentItem, "summaryQuality").tierSelected(0);
            verify(!findNamed(dialog.contentItem, "creditBanner").visible);
            compare(findNamed(dialog.contentItem, "availableLine").text, "12 credits available · 2 left after upload");
            verify(button.enabled);
            button.forceActiveFocus();
            keyClick(Qt.Key_Return);
            tryCompare(dialog, "opened", false);
            compare(confirmedSpy.count, 1);
        }

        function test_actionSheetByKeyboard() {
            const sheet = createTemporaryObject(sheetComponent, scene);
            chosenSpy.target = sheet;
            chosenSpy.clear();
            sheet.open();
            tryCompare(sheet, "opened", true);
            compare(focusedName(), "Take Photo");
            keyClick(Qt.Key_Tab);
            compare(focusedName(), "Choose Photo");
            keyClick(Qt.Key_Tab);
            compare(focusedName(), "Choose Photos");
            keyClick(Qt.Key_Return);
            tryCompare(sheet, "opened", false);
            compare(chosenSpy.count, 1);
            compare(chosenSpy.signalArguments[0][0], "choosePhotos");
            sheet.open();
            tryCompare(sheet, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(sheet, "opened", false);
            compare(chosenSpy.count, 1);
        }

        // The picked photos full screen: it opens on the chosen one, ←/→ page within the list
        // (not past its ends) with the position in the title, Escape leaves.
        function test_localViewerByKeyboard() {
            const folder = PanelTest.makeFolder("Viewer", 3);
            const paths = [0, 1, 2].map(n => folder + "/photo_000" + n + ".jpg");
            const viewer = createTemporaryObject(viewerComponent, scene);
            viewer.show(paths, 1);
            tryCompare(viewer, "opened", true);
            const pages = findNamed(viewer.contentItem, "viewerPages");
            const title = findNamed(viewer.contentItem, "viewerTitle");
            verify(pages.activeFocus);
            compare(title.text, "2 / 3");
            compare(pages.Accessible.name, "2 / 3");
            const steps = [[Qt.Key_Right, 2, "3 / 3"], [Qt.Key_Right, 2, "3 / 3"],
                           [Qt.Key_Left, 1, "2 / 3"], [Qt.Key_Left, 0, "1 / 3"],
                           [Qt.Key_Left, 0, "1 / 3"]];
            for (const [key, index, text] of steps) {
                keyClick(key);
                compare(viewer.currentIndex, index);
                compare(title.text, text);
            }
            keyClick(Qt.Key_Escape);
            tryCompare(viewer, "opened", false);
        }

        function test_outOfPhotosCard() {
            const card = createTemporaryObject(outOfPhotosComponent, scene);
            card.show(0);
            tryCompare(card, "opened", true);
            compare(findNamed(card.contentItem, "needText").text, "Need 1 · You have 0");
            compare(focusedName(), "Cancel");
            keyClick(Qt.Key_Tab);
            compare(focusedName(), "Buy Photos");
            keyClick(Qt.Key_Escape);
            tryCompare(card, "opened", false);
        }
    }

    Component {
        id: signalSpy

        SignalSpy {
        }
    }
}
