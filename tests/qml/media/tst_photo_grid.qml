import QtQuick
import QtTest
import Lumivast

Item {
    id: top
    width: 600
    height: 600

    Component {
        id: cachedImage
        CachedImage {
            width: 120
            height: 80
        }
    }

    Component {
        id: tileComponent
        PhotoGridTile {
            width: 120
            height: 120
        }
    }

    Component {
        id: zoomableGrid
        ZoomablePhotoGrid {
            id: zoom
            property alias view: view
            property var tapped: []
            width: 600
            height: 600
            focus: true

            GridView {
                id: view
                anchors.fill: parent
                cellWidth: width / zoom.columnCount
                cellHeight: cellWidth
                model: 80
                focus: true
                delegate: PhotoGridTile {
                    required property int index
                    width: view.cellWidth
                    height: view.cellHeight
                    text: "Photo " + (index + 1)
                    focus: GridView.isCurrentItem
                    action: () => zoom.tapped.push(index)
                }
            }
        }
    }

    TestCase {
        name: "PhotoGrid"
        when: windowShown

        function test_brokenPictureBox_data() {
            return [{
                    "tag": "empty address, no request",
                    "url": "",
                    "requested": false
                }, {
                    "tag": "another host, no request",
                    "url": "http://127.0.0.1:9/media/demo/none.jpg?exp=1&sig=x",
                    "requested": false
                }, {
                    "tag": "missing picture of the service",
                    "url": "demo/none.jpg",
                    "requested": true
                }]
        }

        function test_brokenPictureBox(data) {
            const image = createTemporaryObject(cachedImage, top, {
                    "url": data.url
                })
            const picture = findChild(image, "picture")
            const broken = findChild(image, "brokenPicture")
            if (!data.requested) {
                compare(picture.source.toString(), "")
                verify(broken.visible)
                compare(image.status, Image.Error)
            } else {
                verify(picture.source.toString().startsWith("image://media/"))
                tryVerify(() => broken.visible, 10000)
                compare(image.status, Image.Error)
            }
        }

        // A picture of the local service, loaded into a new 120 × 80 box with `properties`.
        function loadServicePicture(properties) {
            // The service makes its demo pictures in the background on its first start.
            let image = null
            tryVerify(() => {
                          if (!image || image.status === Image.Error) {
                              if (image)
                                  image.destroy()
                              image = createTemporaryObject(cachedImage, top, properties)
                          }
                          return image.status === Image.Ready
                      }, 60000)
            return image
        }

        // A 2400 × 1000 photo of the local service, in a 120 × 80 box: decoded to cover the box,
        // not at full size; a second box of the same picture signed again is found at once.
        function test_loadsAServicePictureAtItsShownSize() {
            const image = loadServicePicture({
                                                 "url": "demo/photo-3.jpg"
                                             })
            const picture = findChild(image, "picture")
            verify(!findChild(image, "brokenPicture").visible)
            const scale = Screen.devicePixelRatio
            verify(picture.implicitHeight <= Math.ceil(80 * scale) + 1)
            verify(picture.implicitWidth >= Math.ceil(120 * scale) - 1)
            verify(picture.implicitWidth < 2400)

            const again = createTemporaryObject(cachedImage, top, {
                                                    "url": Helpers.getImageUrl("demo/photo-3.jpg")
                                                })
            tryCompare(again, "status", Image.Ready, 5000)
            compare(findChild(again, "picture").implicitWidth, picture.implicitWidth)
        }

        // Shown whole, the same photo decodes to fit inside the box: 120 × 50, not 192 × 80.
        function test_fittedPictureDecodesNoLargerThanItsBox() {
            const image = loadServicePicture({
                                                 "url": "demo/photo-3.jpg",
                                                 "fit": Image.PreserveAspectFit
                                             })
            const picture = findChild(image, "picture")
            const scale = Screen.devicePixelRatio
            verify(picture.implicitWidth <= Math.ceil(120 * scale) + 1)
            verify(picture.implicitWidth >= Math.ceil(120 * scale) - 1)
            verify(picture.implicitHeight <= Math.ceil(50 * scale) + 1)
        }

        function test_sizelessImageAsksForNothing() {
            const image = createTemporaryObject(cachedImage, top, {
                    "url": "demo/none.jpg",
                    "width": 0
                })
            compare(findChild(image, "picture").source.toString(), "")
            image.width = 50
            const picture = findChild(image, "picture")
            verify(picture.source.toString().startsWith("image://media/"))
            verify(picture.sourceSize.width >= 50 && picture.sourceSize.width <= 200)
        }

        function test_tileBadges_data() {
            return [{
                    "tag": "pending",
                    "status": "pending",
                    "badge": true
                }, {
                    "tag": "failed",
                    "status": "failed",
                    "badge": true
                }, {
                    "tag": "done",
                    "status": "done",
                    "badge": false
                }, {
                    "tag": "none",
                    "status": "",
                    "badge": false
                }]
        }

        function test_tileBadges(data) {
            const tile = createTemporaryObject(tileComponent, top, {
                    "status": data.status,
                    "image": ""
                })
            compare(findChild(tile, "statusBadge").visible, data.badge)
        }

        // Touch moves reach items with the next frame; let each one land before checking.
        function settle() {
            wait(50)
        }

        function test_spreadAndPinchStepTheColumns() {
            const grid = createTemporaryObject(zoomableGrid, top)
            compare(grid.columnCount, 3)
            let touch = touchEvent(grid)
            touch.press(0, grid, 250, 300).press(1, grid, 350, 300).commit()
            settle()
            // 1.4 times: nothing.
            touch.move(0, grid, 230, 300).move(1, grid, 370, 300).commit()
            settle()
            tryCompare(grid, "columnCount", 3)
            // 1.46 times the starting distance: fewer columns.
            touch.move(0, grid, 227, 300).move(1, grid, 373, 300).commit()
            settle()
            tryCompare(grid, "columnCount", 2)
            // Further: 2 is the first step.
            touch.move(0, grid, 50, 300).move(1, grid, 550, 300).commit()
            settle()
            tryCompare(grid, "columnCount", 2)
            touch.release(0, grid, 50, 300).release(1, grid, 550, 300).commit()
            settle()

            // From 400 apart, pinch to 0.64 times, and on: 3 → 4 → 5 → 7, never further.
            grid.destroy()
            const pinch = createTemporaryObject(zoomableGrid, top)
            touch = touchEvent(pinch)
            touch.press(0, pinch, 100, 300).press(1, pinch, 500, 300).commit()
            settle()
            touch.move(0, pinch, 172, 300).move(1, pinch, 428, 300).commit()
            settle()
            tryCompare(pinch, "columnCount", 4)
            touch.move(0, pinch, 218, 300).move(1, pinch, 382, 300).commit()
            settle()
            tryCompare(pinch, "columnCount", 5)
            touch.move(0, pinch, 248, 300).move(1, pinch, 352, 300).commit()
            settle()
            tryCompare(pinch, "columnCount", 7)
            touch.move(0, pinch, 280, 300).move(1, pinch, 320, 300).commit()
            settle()
            tryCompare(pinch, "columnCount", 7)
            touch.release(0, pinch, 280, 300).release(1, pinch, 320, 300).commit()
            settle()
        }

        function test_mouseAloneNeverStepsAndPlainWheelScrolls() {
            const grid = createTemporaryObject(zoomableGrid, top)
            mousePress(grid, 300, 300)
            mouseMove(grid, 100, 100)
            mouseMove(grid, 500, 500)
            mouseRelease(grid, 500, 500)
            compare(grid.columnCount, 3)
            mouseWheel(grid, 300, 300, 0, -240)
            compare(grid.columnCount, 3)
            tryVerify(() => grid.view.contentY > 0)
        }

        function test_ctrlWheelStepsTheColumns() {
            const grid = createTemporaryObject(zoomableGrid, top)
            mouseWheel(grid, 300, 300, 0, 120, Qt.NoButton, Qt.ControlModifier)
            compare(grid.columnCount, 2)
            mouseWheel(grid, 300, 300, 0, -120, Qt.NoButton, Qt.ControlModifier)
            mouseWheel(grid, 300, 300, 0, -120, Qt.NoButton, Qt.ControlModifier)
            compare(grid.columnCount, 4)
            compare(grid.view.contentY, 0)
        }

        function test_ownSteps() {
            const grid = createTemporaryObject(zoomableGrid, top, {
                                                   "initialColumns": 4,
                                                   "steps": [2, 4, 6]
                                               })
            compare(grid.columnCount, 4)
            mouseWheel(grid, 300, 300, 0, -120, Qt.NoButton, Qt.ControlModifier)
            compare(grid.columnCount, 6)
            mouseWheel(grid, 300, 300, 0, -120, Qt.NoButton, Qt.ControlModifier)
            compare(grid.columnCount, 6)
        }

        function test_keyboard() {
            const grid = createTemporaryObject(zoomableGrid, top)
            grid.view.currentItem.forceActiveFocus()
            verify(grid.view.currentItem.activeFocus)
            keyClick(Qt.Key_Plus, Qt.ControlModifier)
            compare(grid.columnCount, 2)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            keyClick(Qt.Key_Minus, Qt.ControlModifier)
            compare(grid.columnCount, 4)

            // Arrow keys move between the tiles, each named for a screen reader.
            keyClick(Qt.Key_Right)
            compare(grid.view.currentIndex, 1)
            verify(grid.view.currentItem.activeFocus)
            compare(grid.view.currentItem.Accessible.name, "Photo 2")
            keyClick(Qt.Key_Down)
            compare(grid.view.currentIndex, 5)
            keyClick(Qt.Key_Return)
            compare(grid.tapped, [5])
        }
    }
}
