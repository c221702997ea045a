import QtQuick
import QtTest
import Lumivast

// A demo group opened from the event list, a folder paged, the viewer paged by keyboard, and a
// photo whose picture fails beside ones that load.
Item {
    id: scene
    width: 1280
    height: 800

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    TestCase {
        name: "GroupJourney"
        when: windowShown

        function shoot(name) {
            const dir = JourneyTest.screenshotDir()
            if (dir === "")
                return
            waitForRendering(stack, 3000)
            wait(400)
            grabImage(stack).save(dir + "/" + name + ".png")
        }

        function currentPage() {
            return stack.currentItem
        }

        function findByObjectName(root, name) {
            return findChild(root, name)
        }

        function test_eventListToGroupToFolderToViewer() {
            verify(ViewerTest.reset())
            Navigator.replaceAll(Routes.activeEvents)
            tryVerify(() => currentPage() && currentPage().controller && !currentPage().controller.isLoading, 10000)
            const events = currentPage()
            const list = findChild(events, "eventList")
            tryCompare(list, "count", 4)
            shoot("event-list")

            // The marathon row, opened by keyboard.
            let marathon = -1
            for (let i = 0; i < list.count; ++i) {
                if (list.itemAtIndex(i).name === "City Marathon 2026")
                    marathon = i
            }
            verify(marathon >= 0)
            list.forceActiveFocus()
            list.currentIndex = marathon
            keyClick(Qt.Key_Return)
            tryCompare(Navigator, "currentRoute", Routes.groupDetail)
            tryVerify(() => findChild(currentPage(), "folder_c0000000-0000-4000-8000-000000000011") !== null, 15000)
            shoot("group-page")
            const finish = findChild(currentPage(), "folder_c0000000-0000-4000-8000-000000000011")
            finish.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(Navigator, "currentRoute", Routes.folderPhotos)
            const folder = currentPage()
            tryVerify(() => !folder.controller.isLoading && folder.controller.photos.count === 40, 10000)
            const grid = findChild(folder, "photoGrid")
            grid.positionViewAtEnd()
            tryVerify(() => folder.controller.photos.count === 80, 10000)
            grid.positionViewAtBeginning()
            shoot("folder")
            grid.forceActiveFocus()
            grid.currentIndex = 0
            keyClick(Qt.Key_Return)
            tryVerify(() => folder.controller.viewer !== null)
            const viewer = findChild(folder, "fullScreenViewer")
            tryVerify(() => viewer !== null && viewer.activeFocus)
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Right)
            compare(folder.controller.viewer.currentIndex, 5)
            tryCompare(findChild(viewer, "viewerCounter"), "text", "6 / 80")
            shoot("viewer")

            // The viewer holds the keyboard: Tab and Shift+Tab go round its own controls and
            // never reach the list's Back, Refresh or tiles under it.
            const inViewer = () => {
                for (let at = viewer.Window.activeFocusItem; at; at = at.parent) {
                    if (at === viewer)
                        return true
                }
                return false
            }
            for (const key of [Qt.Key_Tab, Qt.Key_Backtab]) {
                for (let i = 0; i < 12; ++i) {
                    keyClick(key)
                    verify(inViewer(), (key === Qt.Key_Tab ? "Tab " : "Shift+Tab ") + i + " left the viewer for "
                           + viewer.Window.activeFocusItem)
                }
            }
            compare(Navigator.currentRoute, Routes.folderPhotos)
            viewer.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryVerify(() => folder.controller.viewer === null)
            tryVerify(() => grid.activeFocus)
        }

        function test_aFailingPictureShowsTheBrokenBoxWhileTheRestLoads() {
            verify(ViewerTest.reset())
            verify(JourneyTest.breakOnePicture())
            Navigator.replaceAll(Routes.folderPhotos, {
                    "groupId": "a0000000-0000-4000-8000-000000000001",
                    "folderId": "__all_photos__",
                    "folderName": "All Photos"
                })
            const folder = currentPage()
            tryVerify(() => folder && folder.controller && !folder.controller.isLoading, 10000)
            const grid = findChild(folder, "photoGrid")
            // The owner also sees the hidden photo.
            tryCompare(grid, "count", 4)
            tryVerify(() => JourneyTest.brokenPictures(grid) === 1 && JourneyTest.readyPictures(grid) === 3, 15000,
                      "broken " + JourneyTest.brokenPictures(grid) + ", ready " + JourneyTest.readyPictures(grid))
            // The page still works: the viewer opens on a good photo.
            grid.forceActiveFocus()
            grid.currentIndex = 1
            keyClick(Qt.Key_Return)
            tryVerify(() => folder.controller.viewer !== null)

            // The tile's picture grows into the photo's place while the viewer fades in.
            const hero = findChild(folder, "heroTransition")
            const proxy = findChild(hero, "heroProxy")
            const viewer = findChild(folder, "fullScreenViewer")
            verify(hero.running)
            verify(proxy.visible)
            verify(proxy.width < hero.target.width)
            verify(viewer.opacity < 1)
            tryVerify(() => !hero.running, 3000)
            verify(!proxy.visible)
            compare(viewer.opacity, 1)
            compare(Qt.rect(proxy.x, proxy.y, proxy.width, proxy.height), hero.target)
            // Fitted inside the viewer, centred, at the photo's own aspect.
            verify(hero.target.width === hero.width || hero.target.height === hero.height)
            fuzzyCompare(hero.target.x * 2 + hero.target.width, hero.width, 0.01)
            fuzzyCompare(hero.target.y * 2 + hero.target.height, hero.height, 0.01)
        }
    }
}
