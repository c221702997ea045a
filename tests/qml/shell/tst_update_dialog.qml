import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1000
    height: 700

    Component {
        id: dialogComponent

        ForceUpdateDialog {
            parent: scene
        }
    }

    SignalSpy {
        id: updateSpy
        signalName: "updateRequested"
    }

    TestCase {
        name: "UpdateDialog"
        when: windowShown

        function openDialog(properties) {
            const dialog = createTemporaryObject(dialogComponent, scene, properties)
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opened", true)
            updateSpy.target = dialog
            updateSpy.clear()
            return dialog
        }

        function init() {
            scene.width = 1000
        }

        function test_forcedCannotBeClosed() {
            const dialog = openDialog({
                "isForced": true,
                "message": "Please update to keep going.",
                "storeUrl": "https://lumivast.app/download/windows",
                "currentVersion": "1.2.0",
                "latestVersion": "1.3.0"
            })
            compare(findChild(dialog.contentItem, "title").text, "UPDATE REQUIRED")
            compare(findChild(dialog.contentItem, "subtitle").text, "Critical Update")
            compare(findChild(dialog.contentItem, "message").text, "Please update to keep going.")
            verify(!findChild(dialog.contentItem, "laterButton").visible)

            keyClick(Qt.Key_Escape)
            mouseClick(scene, 10, 10)
            wait(100)
            verify(dialog.opened)

            mouseClick(findChild(dialog.contentItem, "updateNowButton"))
            tryCompare(updateSpy, "count", 1)
            compare(updateSpy.signalArguments[0][0], "https://lumivast.app/download/windows")
            wait(100)
            verify(dialog.opened)
        }

        function test_softCloses_data() {
            return [{ "tag": "Later" }, { "tag": "barrier" }, { "tag": "Escape" }]
        }

        function test_softCloses(data) {
            const dialog = openDialog({
                "isForced": false,
                "message": "A new version is available. Please update to continue.",
                "storeUrl": "https://lumivast.app/download/windows",
                "currentVersion": "1.0.0",
                "latestVersion": "1.0.19"
            })
            compare(findChild(dialog.contentItem, "title").text, "UPDATE AVAILABLE")
            compare(findChild(dialog.contentItem, "subtitle").text, "New Version")
            const later = findChild(dialog.contentItem, "laterButton")
            verify(later.visible)
            compare(later.text, "Later")
            if (data.tag === "Later")
                mouseClick(later)
            else if (data.tag === "barrier")
                mouseClick(scene, 10, 10)
            else
                keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(updateSpy.count, 0)
        }

        function test_updateNowKeepsTheSoftDialogOpen() {
            const dialog = openDialog({ "isForced": false, "storeUrl": "", "latestVersion": "2.0.0" })
            mouseClick(findChild(dialog.contentItem, "updateNowButton"))
            tryCompare(updateSpy, "count", 1)
            compare(updateSpy.signalArguments[0][0], "")
            wait(100)
            verify(dialog.opened)
        }

        function test_layout_data() {
            return [
                { "tag": "desktop card", "width": 1000, "wide": true },
                { "tag": "mobile card", "width": 500, "wide": false },
                { "tag": "exactly 600 is narrow", "width": 600, "wide": false }
            ]
        }

        function test_layout(data) {
            scene.width = data.width
            const dialog = openDialog({ "isForced": true, "currentVersion": "1.0.0", "latestVersion": "2.0.0" })
            compare(dialog.wide, data.wide)
            if (data.wide)
                compare(dialog.width, 420)
            else
                verify(dialog.width < 420 && dialog.width <= data.width)
        }

        function test_versions_data() {
            return [
                { "tag": "both", "current": "1.2.0", "latest": "1.3.0", "row": true, "arrow": true },
                { "tag": "current only", "current": "1.2.0", "latest": "", "row": true, "arrow": false },
                { "tag": "latest only", "current": "", "latest": "1.3.0", "row": true, "arrow": false },
                { "tag": "none", "current": "", "latest": "", "row": false, "arrow": false }
            ]
        }

        function test_versions(data) {
            const dialog = openDialog({ "currentVersion": data.current, "latestVersion": data.latest })
            const content = dialog.contentItem
            compare(findChild(content, "versions").visible, data.row)
            compare(findChild(content, "versionArrow").visible, data.arrow)
            compare(findChild(content, "currentVersion").visible, data.current !== "")
            compare(findChild(content, "latestVersion").visible, data.latest !== "")
            if (data.current !== "")
                compare(findChild(content, "currentVersion").text, "v" + data.current)
            if (data.latest !== "")
                compare(findChild(content, "latestVersion").text, "v" + data.latest)
        }

        function test_keyboard_data() {
            return [
                { "tag": "soft: Later by Space", "isForced": false, "keys": [Qt.Key_Tab, Qt.Key_Space], "updates": 0, "closed": true },
                { "tag": "soft: Update Now by Return, where the keyboard starts", "isForced": false, "keys": [Qt.Key_Return], "updates": 1, "closed": false },
                { "tag": "forced: Tab stays on Update Now", "isForced": true, "keys": [Qt.Key_Tab, Qt.Key_Enter, Qt.Key_Escape], "updates": 1, "closed": false }
            ]
        }

        function test_keyboard(data) {
            const dialog = openDialog({ "isForced": data.isForced, "message": "Please update.", "storeUrl": "https://lumivast.app/download/windows", "currentVersion": "1.0.0", "latestVersion": "1.0.19" })
            const updateNow = findChild(dialog.contentItem, "updateNowButton")
            tryVerify(() => updateNow.activeFocus)
            verify(findChild(updateNow, "focusRing").visible)
            for (const key of data.keys)
                keyClick(key)
            compare(updateSpy.count, data.updates)
            if (data.closed) {
                tryCompare(dialog, "visible", false)
            } else {
                wait(100)
                verify(dialog.opened)
            }
        }

        function test_screenReader_data() {
            return [
                { "tag": "soft", "isForced": false, "name": "Update available" },
                { "tag": "forced", "isForced": true, "name": "Update required" }
            ]
        }

        function test_screenReader(data) {
            const dialog = openDialog({ "isForced": data.isForced, "message": "Please update.", "currentVersion": "1.0.0", "latestVersion": "1.0.19" })
            const frame = dialog.contentItem.parent
            compare(frame.Accessible.name, data.name)
            compare(frame.Accessible.description, "Please update.")
            compare(findChild(dialog.contentItem, "versions").Accessible.name, "v1.0.0 to v1.0.19")
            findChild(dialog.contentItem, "updateNowButton").Accessible.pressAction()
            compare(updateSpy.count, 1)
            if (data.isForced)
                return
            findChild(dialog.contentItem, "laterButton").Accessible.pressAction()
            tryCompare(dialog, "visible", false)
        }
    }
}
