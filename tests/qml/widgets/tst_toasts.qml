import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 800
    height: 600

    ToastOverlay {
        id: overlay
        anchors.fill: parent
    }

    TestCase {
        name: "Toasts"
        when: windowShown

        function cards() {
            const column = overlay.children[0]
            const found = []
            for (let i = 0; i < column.children.length; ++i) {
                if (column.children[i].objectName === "toast")
                    found.push(column.children[i])
            }
            return found
        }

        function settle() {
            tryVerify(() => cards().every(card => card.shownAmount === 1))
            wait(AppTheme.toastDuration + 50)
        }

        function cleanup() {
            cards().forEach(card => AppToast.dismiss(card.toastId))
            tryCompare(AppToast, "count", 0)
        }

        function test_kinds_data() {
            return [
                { tag: "success", show: "success", kind: AppToast.Success, accent: "#00ff87", icon: "check_circle" },
                { tag: "error", show: "error", kind: AppToast.Error, accent: "#ff5f57", icon: "error" },
                { tag: "info", show: "info", kind: AppToast.Info, accent: "#00d4ff", icon: "info" },
                { tag: "warning", show: "warning", kind: AppToast.Warning, accent: "#ffbd2e", icon: "warning" }
            ]
        }

        function test_kinds(data) {
            AppToast[data.show]("Saved to your gallery", "Done")
            tryVerify(() => cards().length === 1)
            const card = cards()[0]
            compare(card.kind, data.kind)
            verify(Qt.colorEqual(card.accent, data.accent))
            compare(AppTheme.toastIcons[card.kind], data.icon)
            const title = findChild(card, "toastTitle")
            verify(title.visible)
            compare(title.text, "Done")
            compare(findChild(card, "toastMessage").text, "Saved to your gallery")
        }

        function test_topRight() {
            AppToast.info("Where am I?")
            tryVerify(() => cards().length === 1)
            settle()
            const card = cards()[0]
            const topLeft = card.mapToItem(scene, 0, 0)
            compare(Math.round(topLeft.x + card.width), scene.width - AppSpacing.md)
            compare(Math.round(topLeft.y), AppSpacing.md)
        }

        function test_titleOnlyWhenGiven() {
            AppToast.error("Something went wrong. Please try again.")
            tryVerify(() => cards().length === 1)
            verify(!findChild(cards()[0], "toastTitle").visible)
        }

        function test_messageAtMostTwoLines() {
            AppToast.warning("A long message that goes on and on. ".repeat(12), "Heads up")
            tryVerify(() => cards().length === 1)
            const message = findChild(cards()[0], "toastMessage")
            compare(message.maximumLineCount, 2)
            verify(message.truncated)
            verify(message.lineCount <= 2)
        }

        function test_closesByItself() {
            AppToast.success("Gone soon")
            tryVerify(() => cards().length === 1)
            const card = cards()[0]
            tryCompare(card, "closing", true, 5000)
            tryVerify(() => cards().length === 0, 2000)
        }

        function test_closeButton() {
            AppToast.info("Second", "Two")
            AppToast.info("First", "One")
            tryVerify(() => cards().length === 2)
            settle()
            const top = cards().find(card => card.title === "One")
            mouseClick(findChild(top, "toastClose"))
            tryCompare(AppToast, "count", 1)
            compare(cards().length, 1)
            compare(cards()[0].title, "Two")
        }

        function test_swipeUpCloses() {
            AppToast.success("Swipe me")
            tryVerify(() => cards().length === 1)
            const card = cards()[0]
            tryCompare(card, "shownAmount", 1)
            mouseDrag(card, card.width / 2, card.height / 2, 0, -80)
            tryCompare(card, "closing", true)
            tryCompare(AppToast, "count", 0)
        }

        function test_smallDragSpringsBack() {
            AppToast.success("Stay")
            tryVerify(() => cards().length === 1)
            const card = cards()[0]
            mouseDrag(card, card.width / 2, card.height / 2, 0, -12)
            compare(card.closing, false)
            compare(card.dragOffset, 0)
        }

        function test_screenReader_data() {
            return [
                { "tag": "with a title", "title": "Desktop", "message": "Subscriptions are available on the mobile app", "name": "Desktop", "description": "Subscriptions are available on the mobile app" },
                { "tag": "message only", "title": "", "message": "Profile saved", "name": "Profile saved", "description": "" }
            ]
        }

        function test_screenReader(data) {
            AppToast.info(data.message, data.title)
            tryVerify(() => cards().length === 1)
            const card = cards()[0]
            compare(card.Accessible.role, Accessible.AlertMessage)
            compare(card.Accessible.name, data.name)
            compare(card.Accessible.description, data.description)
            const close = findChild(card, "toastClose")
            compare(close.Accessible.name, "Close")
            close.Accessible.pressAction()
            tryCompare(AppToast, "count", 0)
        }

        function test_closeByKeyboard() {
            AppToast.success("Saved")
            tryVerify(() => cards().length === 1)
            const close = findChild(cards()[0], "toastClose")
            close.forceActiveFocus()
            verify(findChild(close, "focusRing").visible)
            keyClick(Qt.Key_Space)
            tryCompare(AppToast, "count", 0)
        }
    }
}
