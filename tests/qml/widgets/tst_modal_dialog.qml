import QtQuick
import QtTest
import Lumivast

// The shared modal piece: what closes it, where the keyboard goes, what a screen reader hears,
// and the plain-text default of the shared text type that its titles and messages use.
Item {
    id: scene
    width: 800
    height: 600

    Component {
        id: dialogComponent

        ModalDialog {
            title: "Rename Folder"
            initialFocus: firstLink
            accessibleDescription: "Pick a new name"

            contentItem: Column {
                spacing: AppSpacing.md

                AccessibleText {
                    objectName: "bodyText"
                    text: "<b>Holiday</b> & friends"
                }
                TextLink {
                    id: firstLink
                    objectName: "firstLink"
                    text: "First"
                }
                TextLink {
                    objectName: "secondLink"
                    text: "Second"
                }
            }
        }
    }

    Text {
        id: richReference
        visible: false
        textFormat: Text.RichText
        text: "<b>Holiday</b> & friends"
    }

    TestCase {
        name: "ModalDialog"
        when: windowShown

        function openDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, scene, properties);
            verify(dialog);
            dialog.open();
            tryCompare(dialog, "opened", true);
            return dialog;
        }

        function focusedName() {
            const item = scene.Window.activeFocusItem;
            return item ? item.objectName : "";
        }

        function test_whatCloses_data() {
            return [
                { "tag": "Escape", "dismissable": true, "how": "escape", "closes": true },
                { "tag": "press on the barrier", "dismissable": true, "how": "barrier", "closes": true },
                { "tag": "Escape, not dismissable", "dismissable": false, "how": "escape", "closes": false },
                { "tag": "barrier, not dismissable", "dismissable": false, "how": "barrier", "closes": false },
                { "tag": "header close button, not dismissable", "dismissable": false, "how": "close", "closes": true }
            ];
        }

        function test_whatCloses(data) {
            const dialog = openDialog({ "dismissable": data.dismissable, "closeButton": true });
            if (data.how === "escape")
                keyClick(Qt.Key_Escape);
            else if (data.how === "barrier")
                mouseClick(scene, 5, 5);
            else
                mouseClick(dialog.headerCloseButton);
            if (data.closes) {
                tryCompare(dialog, "visible", false);
            } else {
                wait(300);
                verify(dialog.opened);
            }
        }

        function test_keyboardStartsOnInitialFocusAndStaysInside() {
            openDialog({ "closeButton": true });
            tryVerify(() => focusedName() === "firstLink", 1000, "the keyboard starts on initialFocus");
            const order = ["secondLink", "closeButton", "firstLink", "secondLink"];
            for (const name of order) {
                keyClick(Qt.Key_Tab);
                compare(focusedName(), name);
            }
            keyClick(Qt.Key_Backtab);
            compare(focusedName(), "firstLink");
            keyClick(Qt.Key_Backtab);
            compare(focusedName(), "closeButton");
            compare(scene.Window.activeFocusItem.Accessible.name, "Close");
        }

        function test_screenReaderHearsTheTitleAndTheHeading() {
            const dialog = openDialog({});
            const frame = dialog.contentItem.parent;
            compare(frame.Accessible.name, "Rename Folder");
            compare(frame.Accessible.description, "Pick a new name");
            const heading = findChild(dialog, "dialogTitle");
            compare(heading.Accessible.role, Accessible.Heading);
            compare(heading.Accessible.name, "Rename Folder");
            verify(heading.visible);
            verify(!findChild(dialog, "closeButton").visible, "no × unless asked for");
        }

        function test_hiddenHeaderStillNamesTheDialog() {
            const dialog = openDialog({ "showHeader": false });
            compare(dialog.contentItem.parent.Accessible.name, "Rename Folder");
            verify(!findChild(dialog, "dialogTitle").visible);
            compare(dialog.topPadding, dialog.padding, "the content starts where the header would");
        }

        function test_placement_data() {
            return [
                { "tag": "card", "placement": ModalDialog.Card },
                { "tag": "sheet", "placement": ModalDialog.Sheet },
                { "tag": "full screen", "placement": ModalDialog.FullScreen }
            ];
        }

        function test_placement(data) {
            const dialog = openDialog({ "placement": data.placement });
            const frame = dialog.contentItem.parent;
            const box = frame.mapToItem(scene, 0, 0, frame.width, frame.height);
            if (data.placement === ModalDialog.Card) {
                compare(box.width, 420);
                fuzzyCompare(box.x + box.width / 2, scene.width / 2, 1);
                fuzzyCompare(box.y + box.height / 2, scene.height / 2, 1);
            } else if (data.placement === ModalDialog.Sheet) {
                compare(box.x, 0);
                compare(box.width, scene.width);
                fuzzyCompare(box.y + box.height, scene.height, 1);
            } else {
                compare([box.x, box.y, box.width, box.height], [0, 0, scene.width, scene.height]);
            }
        }

        // Outside text is never read as markup: the tags show as they are, so the line is wider
        // than the same text drawn as rich text.
        function test_textIsPlainByDefault() {
            const dialog = openDialog({});
            const body = findChild(dialog.contentItem, "bodyText");
            compare(body.textFormat, Text.PlainText);
            verify(body.implicitWidth > richReference.implicitWidth + 10, body.implicitWidth + " vs " + richReference.implicitWidth);
            compare(body.Accessible.name, "<b>Holiday</b> & friends");
        }
    }
}
