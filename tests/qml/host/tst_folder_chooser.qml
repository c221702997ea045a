import QtQuick
import QtTest

TestCase {
    id: testCase

    property var chooser
    property var browser
    property string root

    function init() {
        root = ChooserTest.makeTree();
        browser = ChooserTest.browserAt(root);
        const component = Qt.createComponent("qrc:/lumivast/host/FolderChooser.qml");
        compare(component.status, Component.Ready, component.errorString());
        chooser = component.createObject(testCase, {
                "browser": browser,
                "width": 400,
                "height": 400
            });
        finished.clear();
        chooser.forceActiveFocus();
        const list = findChild(chooser, "folderList");
        list.forceActiveFocus();
        waitForRendering(chooser);
    }

    function cleanup() {
        chooser.destroy();
    }

    function test_ticksFoldersInDifferentParentsByKeyboard() {
        keyClick(Qt.Key_Space); // Alpha
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return); // into Beta
        compare(browser.currentFolder, root + "/Beta");
        compare(browser.folders, ["Inner"]);
        keyClick(Qt.Key_Space); // Inner
        compare(findChild(chooser, "selectedCount").text, "2 selected");
        keyClick(Qt.Key_Backspace);
        compare(browser.currentFolder, root);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Space); // Gamma
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Space); // Alpha again: unticked
        // Tab leaves the list for the buttons: Cancel, then Select.
        keyClick(Qt.Key_Tab);
        verify(findChild(chooser, "cancelButton").activeFocus);
        keyClick(Qt.Key_Tab);
        verify(findChild(chooser, "selectButton").activeFocus);
        keyClick(Qt.Key_Space);
        compare(finished.count, 1);
        compare(finished.signalArguments[0][0], [root + "/Beta/Inner", root + "/Gamma"]);
    }

    function test_escapeCancelsWithNothing() {
        keyClick(Qt.Key_Space);
        keyClick(Qt.Key_Escape);
        compare(finished.count, 1);
        compare(finished.signalArguments[0][0], []);
    }

    function test_selectNeedsATickedFolder() {
        verify(!findChild(chooser, "selectButton").enabled);
        keyClick(Qt.Key_Space);
        verify(findChild(chooser, "selectButton").enabled);
    }

    name: "FolderChooser"
    when: windowShown
    width: 400
    height: 400

    SignalSpy {
        id: finished

        target: testCase.browser
        signalName: "finished"
    }
}
