import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1100
    height: 700

    Component {
        id: shellComponent

        DesktopShell {
            anchors.fill: parent

            // A shell route's page, as the route stack holds it: the whole frame, its content
            // beside the sidebar. It takes every press that reaches it.
            Item {
                id: routePage
                objectName: "routePage"
                anchors.fill: parent

                property int presses: 0

                MouseArea {
                    anchors.fill: parent
                    onPressed: routePage.presses += 1
                }

                DesktopShellContent {
                    anchors.fill: parent

                    Rectangle {
                        objectName: "page"
                        anchors.fill: parent
                        color: AppTheme.background

                        Pressable {
                            objectName: "pageButton"
                            width: 120
                            height: 40
                            text: "Page action"
                        }
                    }
                }
            }
        }
    }

    Component {
        id: panelComponent

        Rectangle {
            objectName: "uploadPanel"
            width: 200
            height: 80
            color: "red"
        }
    }

    TestCase {
        name: "Sidebar"
        when: windowShown

        function init() {
            verify(ShellTest.dismissToasts())
            ShellTest.setUserData({ "user_id": "u1", "name": "Asha Verma", "email": "asha@example.com" })
            ShellTest.setStack(["/home"])
        }

        function createShell(properties) {
            const shell = createTemporaryObject(shellComponent, scene, properties || {})
            verify(shell)
            waitForRendering(shell)
            return shell
        }

        function test_layout() {
            const shell = createShell()
            compare(shell.sidebar.width, 240)
            verify(Qt.colorEqual(shell.sidebar.color, "#0A0A0A"))
            const page = findChild(shell, "page")
            const topLeft = page.mapToItem(shell, 0, 0)
            compare(topLeft.x, 241)
            compare(page.width, scene.width - 241)
            compare(findChild(shell, "uploadStatusSlot").item.objectName, "uploadStatusPanel")
            // The route's page spans the whole frame, under the sidebar.
            compare(findChild(shell, "routePage").width, scene.width)
        }

        function test_uploadStatusPanelLiesOverTheContent() {
            const shell = createShell({ "uploadStatusPanel": panelComponent })
            const slot = findChild(shell, "uploadStatusSlot")
            verify(slot.item)
            compare(slot.item.objectName, "uploadPanel")
            compare(slot.x, findChild(shell, "page").mapToItem(shell, 0, 0).x)
            const topmost = shell.childAt(241 + 10, 10)
            compare(topmost, slot)
        }

        function test_entries_data() {
            return [
                { "tag": "Dashboard on /home does nothing", "stack": ["/home"], "entry": "dashboardItem", "expected": ["/home"] },
                { "tag": "Dashboard from a group's screen replaces the stack", "stack": ["/home", "/group-detail", "/invite"], "entry": "dashboardItem", "expected": ["/home"] },
                { "tag": "Settings on /profile does nothing", "stack": ["/home", "/profile"], "entry": "settingsItem", "expected": ["/home", "/profile"] },
                { "tag": "Settings from /home pushes /profile", "stack": ["/home"], "entry": "settingsItem", "expected": ["/home", "/profile"] },
                { "tag": "Settings from a group's screen pushes /profile", "stack": ["/home", "/group-detail", "/invite"], "entry": "settingsItem", "expected": ["/home", "/group-detail", "/invite", "/profile"] },
                { "tag": "Notifications from /home pushes /notifications", "stack": ["/home"], "entry": "notificationsItem", "expected": ["/home", "/notifications"] },
                { "tag": "Notifications on /notifications does nothing", "stack": ["/home", "/notifications"], "entry": "notificationsItem", "expected": ["/home", "/notifications"] }
            ]
        }

        function test_entries(data) {
            ShellTest.setStack(data.stack)
            const shell = createShell()
            mouseClick(findChild(shell, data.entry))
            compare(ShellTest.requestedRoutes(), data.expected)
            // The sidebar took the press, not the page under it.
            compare(findChild(shell, "routePage").presses, 0)
        }

        function test_selectedLooks_data() {
            return [
                { "tag": "Dashboard", "stack": ["/home"], "selected": "dashboardItem", "other": "settingsItem" },
                { "tag": "Settings", "stack": ["/home", "/profile"], "selected": "settingsItem", "other": "dashboardItem" },
                { "tag": "Notifications", "stack": ["/home", "/notifications"], "selected": "notificationsItem", "other": "dashboardItem" }
            ]
        }

        function test_selectedLooks(data) {
            ShellTest.setStack(data.stack)
            const shell = createShell()
            const selected = findChild(shell, data.selected)
            const other = findChild(shell, data.other)
            verify(selected.selected)
            verify(!other.selected)
            tryVerify(() => Qt.colorEqual(findChild(selected, "label").color, AppTheme.primary))
            compare(findChild(selected, "label").font.weight, Font.DemiBold)
            tryCompare(findChild(selected, "selectionBar"), "height", 20)
            tryVerify(() => Qt.colorEqual(findChild(selected, "fill").color, Qt.rgba(0, 1, 0.53, 0.10)))
            verify(Qt.colorEqual(findChild(other, "label").color, "#6B7280"))
            compare(findChild(other, "label").font.weight, Font.Normal)
            compare(findChild(other, "selectionBar").height, 0)

            const logout = findChild(shell, "logoutItem")
            verify(!logout.selected)
            verify(Qt.colorEqual(findChild(logout, "label").color, "#FF5F57"))
            compare(findChild(logout, "label").text, "Logout")
        }

        function test_hover() {
            const shell = createShell()
            const settings = findChild(shell, "settingsItem")
            mouseMove(settings, settings.width / 2, settings.height / 2)
            tryVerify(() => settings.hovered)
            tryVerify(() => Qt.colorEqual(findChild(settings, "fill").color, "#111111"))
            mouseMove(shell, shell.width - 5, shell.height - 5)
            tryVerify(() => !settings.hovered)
            tryVerify(() => Qt.colorEqual(findChild(settings, "fill").color, "transparent"))
        }

        function test_userCard_data() {
            return [
                { "tag": "named with e-mail", "data": { "name": "Asha Verma", "email": "asha@example.com" }, "initial": "A", "name": "Asha Verma", "email": "asha@example.com" },
                { "tag": "lower-case name without e-mail", "data": { "name": "ben okafor", "email": "" }, "initial": "B", "name": "ben okafor", "email": "" },
                { "tag": "empty name", "data": { "name": "", "email": "x@example.com" }, "initial": "?", "name": "User", "email": "x@example.com" }
            ]
        }

        function test_userCard(data) {
            ShellTest.setUserData(data.data)
            const shell = createShell()
            const card = findChild(shell, "userCard")
            verify(card.visible)
            compare(findChild(card, "userInitial").text, data.initial)
            compare(findChild(card, "userName").text, data.name)
            compare(findChild(card, "userEmail").visible, data.email !== "")
            compare(findChild(card, "userEmail").text, data.email)
        }

        function test_noUserCardWithoutCachedUser() {
            ShellTest.clearStore()
            const shell = createShell()
            verify(!findChild(shell, "userCard").visible)
        }

        function test_versionShownOnceLoaded() {
            verify(!AppInfo.isLoaded)
            const shell = createShell()
            const version = findChild(shell, "versionText")
            verify(!version.visible)
            ShellTest.setPackageInfo("1.0.19", "19")
            tryCompare(version, "visible", true)
            compare(version.text, "v1.0.19")
        }

        function openLogout(shell) {
            mouseClick(findChild(shell, "logoutItem"))
            const dialog = shell.sidebar.logoutDialog
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_logoutDialogTexts() {
            const shell = createShell()
            const dialog = openLogout(shell)
            compare(dialog.title, "Sign Out")
            compare(dialog.message, "Are you sure you want to sign out?\nYou'll need to verify your phone number to log back in.")
            compare(findChild(dialog.contentItem, "confirmButton").text, "Sign Out")
            compare(findChild(dialog.contentItem, "cancelButton").text, "Cancel")
            verify(Qt.colorEqual(dialog.barrierColor, Qt.rgba(0x08 / 255, 0x08 / 255, 0x08 / 255, 0.85)))
            verify(dialog.modal)
            mouseClick(findChild(dialog.contentItem, "cancelButton"))
            tryCompare(dialog, "visible", false)
        }

        function test_logoutDeclined_data() {
            return [{ "tag": "Cancel" }, { "tag": "barrier" }]
        }

        function test_logoutDeclined(data) {
            ShellTest.setStack(["/home", "/group-detail", "/invite"])
            const shell = createShell()
            const dialog = openLogout(shell)
            if (data.tag === "Cancel")
                mouseClick(findChild(dialog.contentItem, "cancelButton"))
            else
                mouseClick(scene, scene.width - 20, 20)
            tryCompare(dialog, "visible", false)
            wait(100)
            verify(!shell.sidebar.controller.signingOut)
            compare(ShellTest.requestedRoutes(), ["/home", "/group-detail", "/invite"])
            compare(ShellTest.userData().name, "Asha Verma")
            compare(ShellTest.toasts().length, 0)
        }

        function test_logoutConfirmed() {
            ShellTest.setStack(["/home", "/group-detail", "/invite"])
            const shell = createShell()
            const dialog = openLogout(shell)
            mouseClick(findChild(dialog.contentItem, "confirmButton"))
            tryCompare(dialog, "visible", false)
            tryVerify(() => ShellTest.requestedRoutes().length === 1 && ShellTest.requestedRoutes()[0] === "/welcome")
            compare(ShellTest.userData(), undefined)
        }

        function test_keyboard() {
            ShellTest.setStack(["/home"])
            const shell = createShell()
            const order = ["dashboardItem", "settingsItem", "notificationsItem", "logoutItem"].map(name => findChild(shell, name))
            order[0].forceActiveFocus()
            for (let i = 1; i < order.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(order[i].activeFocus, order[i].objectName)
                verify(findChild(order[i], "focusRing").visible)
            }
            // The page comes after the sidebar, though drawn under it.
            keyClick(Qt.Key_Tab)
            verify(findChild(shell, "pageButton").activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(order[3].activeFocus)

            // Logout by Return: the question opens on "Cancel"; Escape declines.
            keyClick(Qt.Key_Return)
            const dialog = shell.sidebar.logoutDialog
            tryCompare(dialog, "opened", true)
            tryVerify(() => findChild(dialog.contentItem, "cancelButton").activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            wait(100)
            compare(ShellTest.requestedRoutes(), ["/home"])
            compare(ShellTest.userData().name, "Asha Verma")

            // Settings by Space.
            order[1].forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(ShellTest.requestedRoutes(), ["/home", "/profile"])
        }

        function test_screenReader() {
            ShellTest.setStack(["/home"])
            const shell = createShell()
            const dashboard = findChild(shell, "dashboardItem")
            const settings = findChild(shell, "settingsItem")
            compare(dashboard.Accessible.name, "Dashboard")
            compare(dashboard.Accessible.description, "Current page")
            verify(dashboard.Accessible.selected)
            compare(settings.Accessible.description, "")
            // Signed out, nothing is counted: the entry has no number and no badge.
            const inbox = findChild(shell, "notificationsItem")
            compare(inbox.Accessible.name, "Notifications")
            verify(!findChild(inbox, "badge").visible)
            compare(findChild(shell, "userName").Accessible.name, "Asha Verma")
            settings.Accessible.pressAction()
            compare(ShellTest.requestedRoutes(), ["/home", "/profile"])
        }

        // The frame shows while a shell route is on top and fades out under a full-page one;
        // the page keeps its size either way.
        function test_showsOnlyForShellRoutes() {
            ShellTest.setStack(["/home"])
            const shell = createShell()
            const sidebar = findChild(shell, "sidebarSlot")
            const status = findChild(shell, "uploadStatusSlot")
            const page = findChild(shell, "routePage")
            verify(sidebar.visible && status.visible)
            ShellTest.push("/group-detail")
            verify(!sidebar.enabled)
            tryCompare(sidebar, "visible", false)
            verify(!status.visible)
            compare(page.width, scene.width)
            // Where the sidebar was, presses reach the page.
            mouseClick(shell, 60, findChild(shell, "dashboardItem").mapToItem(shell, 0, 0).y + 10)
            compare(page.presses, 1)
            compare(ShellTest.requestedRoutes(), ["/home", "/group-detail"])
            ShellTest.push("/invite")
            tryCompare(sidebar, "opacity", 1)
            verify(sidebar.visible && sidebar.enabled && status.visible)
            verify(findChild(shell, "dashboardItem").selected)
            ShellTest.push("/profile")
            verify(findChild(shell, "settingsItem").selected)
            verify(!findChild(shell, "dashboardItem").selected)
        }

        // Built once the first shell route shows, then kept: the sidebar and the panel met
        // before and after a full-page route are the same objects.
        function test_builtOnceAndKept() {
            ShellTest.setStack(["/welcome"])
            const shell = createShell()
            verify(!shell.sidebar)
            verify(!findChild(shell, "uploadStatusSlot").item)
            ShellTest.setStack(["/home"])
            const sidebar = shell.sidebar
            const panel = findChild(shell, "uploadStatusSlot").item
            verify(sidebar && panel)
            ShellTest.setStack(["/welcome"])
            ShellTest.setStack(["/home", "/profile"])
            compare(shell.sidebar, sidebar)
            compare(findChild(shell, "uploadStatusSlot").item, panel)
        }
    }
}
