import QtQuick
import QtTest
import Lumivast

// The inbox by keyboard and screen reader, on Nadia's 45 notifications.
Item {
    id: scene
    width: 1280
    height: 800

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    SignalSpy {
        id: loads
        signalName: "loaded"
    }

    TestCase {
        name: "Inbox"
        when: windowShown

        function openInbox() {
            verify(InboxTest.reset())
            Navigator.replaceAll(Routes.notifications)
            tryVerify(() => stack.currentItem && stack.currentItem.controller, 5000)
            const inbox = stack.currentItem
            loads.clear()
            loads.target = inbox.controller
            tryCompare(loads, "count", 1, 15000)
            loads.clear()
            return inbox
        }

        function shoot(name) {
            const dir = InboxTest.screenshotDir()
            if (dir === "")
                return
            waitForRendering(stack, 3000)
            wait(300)
            grabImage(stack).save(dir + "/" + name + ".png")
        }

        function test_keyboardAndNames() {
            const inbox = openInbox()
            const list = findChild(inbox, "notificationList")
            tryCompare(list, "count", 20)
            tryCompare(inbox.controller, "unreadCount", 17)
            // The list holds the keyboard when the screen opens; each row says what it is.
            tryVerify(() => list.activeFocus)
            compare(list.Accessible.name, "Notifications")
            tryVerify(() => list.currentItem !== null, 2000, "current index " + list.currentIndex)
            const first = list.currentItem
            verify(first.activeFocus)
            verify(first.Accessible.name.startsWith("New member #45, unread, Hiker 45 joined \"Hill Hikers\"., "), first.Accessible.name)
            compare(findChild(first, "deleteButton").opacity, 1)
            compare(findChild(first, "deleteButton").Accessible.name, "Delete New member #45")
            compare(findChild(inbox, "markAllReadButton").Accessible.name, "Mark all read")
            compare(findChild(inbox, "allChip").Accessible.name, "All")
            compare(findChild(inbox, "unreadChip").Accessible.name, "Unread, 17 unread")
            compare(findChild(inbox, "refreshButton").Accessible.name, "Refresh")
            shoot("inbox")

            // Arrows move between rows; a read row says nothing of being unread.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(list.currentIndex, 4)
            verify(list.currentItem.activeFocus)
            verify(list.currentItem.Accessible.name.startsWith("Reward #41, Your group earned 41"), list.currentItem.Accessible.name)
            // Tab reaches the row's delete button, shown while it holds the keyboard.
            keyClick(Qt.Key_Tab)
            const deleteButton = findChild(list.currentItem, "deleteButton")
            verify(deleteButton.activeFocus)
            compare(deleteButton.opacity, 1)
            keyClick(Qt.Key_Backtab)
            verify(list.currentItem.activeFocus)

            // Delete takes the row away with a named bar to undo it; Ctrl+Z undoes.
            keyClick(Qt.Key_Delete)
            compare(list.count, 19)
            const undoBar = findChild(inbox, "undoBar")
            verify(undoBar.visible)
            compare(undoBar.Accessible.name, "Notification deleted")
            compare(findChild(undoBar, "undoButton").Accessible.name, "Undo")
            shoot("inbox-undo")
            keyClick(Qt.Key_Z, Qt.ControlModifier)
            compare(list.count, 20)
            verify(!undoBar.visible)
            verify(list.activeFocus)
            // Undo by its button: the row is back and nothing reached the service.
            list.currentIndex = 2
            keyClick(Qt.Key_Delete)
            mouseClick(findChild(undoBar, "undoButton"))
            compare(list.count, 20)
            wait(2300)
            compare(InboxTest.stored(), 45)

            // F5 reloads.
            keyClick(Qt.Key_F5)
            tryCompare(loads, "count", 1, 15000)

            // The Unread chip by Space: only unread ones, then "Mark all read" by Return.
            findChild(inbox, "unreadChip").forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(loads, "count", 2, 15000)
            compare(list.count, 17)
            verify(findChild(inbox, "unreadChip").Accessible.checked)
            findChild(inbox, "markAllReadButton").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(inbox.controller, "unreadCount", 0)
            const empty = findChild(inbox, "notificationsEmpty")
            tryVerify(() => empty.visible)
            compare(empty.title, "All caught up!")
            verify(!findChild(inbox, "markAllReadButton").visible)
            compare(findChild(inbox, "unreadChip").Accessible.name, "Unread")
            shoot("inbox-caught-up")

            // Back to all; Return on a group notification opens its group; Escape comes back.
            findChild(inbox, "allChip").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(loads, "count", 3, 15000)
            list.forceActiveFocus()
            list.currentIndex = 1
            keyClick(Qt.Key_Return)
            tryCompare(Navigator, "currentRoute", Routes.groupDetail)
            compare(Navigator.currentArguments.groupId, "e0000000-0000-4000-8000-000000000002")
        }

        function test_deleteGoesToTheServiceAfterTheWindow() {
            const inbox = openInbox()
            const list = findChild(inbox, "notificationList")
            tryCompare(list, "count", 20)
            tryVerify(() => list.activeFocus && list.currentItem !== null)
            mouseMove(list.currentItem, 20, 20)
            const deleteButton = findChild(list.currentItem, "deleteButton")
            mouseClick(deleteButton)
            compare(list.count, 19)
            verify(findChild(inbox, "undoBar").visible)
            tryVerify(() => !findChild(inbox, "undoBar").visible, 5000)
            tryVerify(() => InboxTest.stored() === 44, 5000)
        }

        function test_failedLoadSaysSoAndRetries() {
            verify(InboxTest.reset())
            verify(InboxTest.failReads())
            Navigator.replaceAll(Routes.notifications)
            tryVerify(() => stack.currentItem && stack.currentItem.controller, 5000)
            const inbox = stack.currentItem
            const error = findChild(inbox, "notificationsError")
            tryVerify(() => error.visible, 15000)
            verify(!findChild(inbox, "notificationsEmpty").visible)
            const retry = findChild(error, "retryButton")
            compare(retry.Accessible.name, "Retry")
            verify(InboxTest.clearFaults())
            retry.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(findChild(inbox, "notificationList"), "count", 20, 15000)
            verify(!error.visible)
        }
    }
}
