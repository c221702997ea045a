import QtQuick
import QtTest
import Lumivast

// A viewer page decodes at its own size, and at full resolution only while zoomed deep.
Item {
    id: scene
    width: 800
    height: 600

    Component {
        id: pageComponent

        // demo/photo-0.jpg is 1600 × 1200.
        ViewerPage {
            width: 400
            height: 300
            pageUrl: "demo/photo-0.jpg"
            aspectRatio: 4 / 3
        }
    }

    TestCase {
        name: "ViewerZoom"
        when: windowShown

        function initTestCase() {
            verify(ViewerTest.reset())
        }

        function screenPicture(page) {
            return findChild(findChild(page, "photo_hero_demo/photo-0.jpg"), "picture")
        }

        function test_deepZoomLoadsTheFullResolution_data() {
            return [{
                    "tag": "fitted",
                    "zoom": 1,
                    "deep": false
                }, {
                    "tag": "just past the fitted size",
                    "zoom": 1.05,
                    "deep": false
                }, {
                    "tag": "zoomed",
                    "zoom": 1.25,
                    "deep": true
                }, {
                    "tag": "deepest",
                    "zoom": 5,
                    "deep": true
                }]
        }

        function test_deepZoomLoadsTheFullResolution(data) {
            const page = createTemporaryObject(pageComponent, scene)
            verify(page)
            const ratio = Screen.devicePixelRatio
            const screen = screenPicture(page)
            tryCompare(screen, "status", Image.Ready, 10000)
            // The screen-size decode: the page's box on the device, not the picture's 1600.
            compare(screen.sourceSize, Qt.size(Math.ceil(400 * ratio), Math.ceil(300 * ratio)))
            compare(screen.implicitWidth, Math.ceil(400 * ratio))

            page.zoom = data.zoom
            const loader = findChild(page, "deepZoomLoader")
            compare(loader.active, data.deep)
            if (!data.deep)
                return
            const deep = findChild(loader.item, "picture")
            tryCompare(deep, "status", Image.Ready, 10000)
            compare(deep.implicitWidth, 1600)
            compare(deep.implicitHeight, 1200)
            compare(loader.item.opacity, 1)

            // Back to the fitted size, the full-resolution copy goes.
            page.zoom = 1
            compare(loader.active, false)
        }

        function test_deepZoomCapsTheLongSide_data() {
            return [{
                    "tag": "landscape",
                    "aspectRatio": 4 / 3,
                    "size": Qt.size(6144, 0)
                }, {
                    "tag": "portrait",
                    "aspectRatio": 3 / 4,
                    "size": Qt.size(0, 6144)
                }, {
                    "tag": "unknown",
                    "aspectRatio": 0,
                    "size": Qt.size(6144, 0)
                }]
        }

        function test_deepZoomCapsTheLongSide(data) {
            const page = createTemporaryObject(pageComponent, scene, {
                    "aspectRatio": data.aspectRatio
                })
            tryCompare(screenPicture(page), "status", Image.Ready, 10000)
            page.zoom = 3
            const loader = findChild(page, "deepZoomLoader")
            verify(loader.active)
            compare(findChild(loader.item, "picture").sourceSize, data.size)
        }
    }
}
