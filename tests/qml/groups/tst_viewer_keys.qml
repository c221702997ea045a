import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1000
    height: 700

    Component {
        id: viewerComponent

        FullScreenViewer {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: closedSpy
        signalName: "closed"
    }

    TestCase {
        name: "ViewerKeys"
        when: windowShown

        function initTestCase() {
            verify(ViewerTest.reset())
        }

        function open(count, index, withActions) {
            const viewer = ViewerTest.makeViewer(count, index, withActions)
            verify(viewer)
            const view = createTemporaryObject(viewerComponent, scene, {
                    "viewer": viewer
                })
            verify(view)
            view.forceActiveFocus()
            closedSpy.clear()
            closedSpy.target = view
            waitForRendering(view)
            return view
        }

        function test_pagingKeys_data() {
            return [{
                    "tag": "right",
                    "key": Qt.Key_Right,
                    "from": 2,
                    "to": 3
                }, {
                    "tag": "page down",
                    "key": Qt.Key_PageDown,
                    "from": 2,
                    "to": 3
                }, {
                    "tag": "left",
                    "key": Qt.Key_Left,
                    "from": 2,
                    "to": 1
                }, {
                    "tag": "page up",
                    "key": Qt.Key_PageUp,
                    "from": 2,
                    "to": 1
                }, {
                    "tag": "home",
                    "key": Qt.Key_Home,
                    "from": 2,
                    "to": 0
                }, {
                    "tag": "end",
                    "key": Qt.Key_End,
                    "from": 2,
                    "to": 5
                }, {
                    "tag": "left at the start",
                    "key": Qt.Key_Left,
                    "from": 0,
                    "to": 0
                }, {
                    "tag": "right at the end",
                    "key": Qt.Key_Right,
                    "from": 5,
                    "to": 5
                }]
        }
        function test_pagingKeys(data) {
            const view = open(6, data.from, false)
            keyClick(data.key)
            compare(view.viewer.currentIndex, data.to)
            tryCompare(findChild(view, "viewerPages"), "currentIndex", data.to)
            compare(findChild(view, "viewerCounter").text, (data.to + 1) + " / 6")
        }

        function test_escapeClosesOnce() {
            const view = open(3, 0, false)
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Escape)
            compare(closedSpy.count, 1)
        }

        function test_closeButtonHasAName() {
            const view = open(3, 0, false)
            const close = findChild(view, "viewerClose")
            compare(close.Accessible.name, "Close viewer")
            mouseClick(close)
            compare(closedSpy.count, 1)
        }

        function test_zoomKeysAndWheel() {
            const view = open(3, 1, false)
            compare(view.zoom, 1)
            keyClick(Qt.Key_Plus)
            fuzzyCompare(view.zoom, 1.25, 0.001)
            keyClick(Qt.Key_Equal)
            fuzzyCompare(view.zoom, 1.5625, 0.001)
            keyClick(Qt.Key_Minus)
            fuzzyCompare(view.zoom, 1.25, 0.001)
            keyClick(Qt.Key_0)
            compare(view.zoom, 1)
            keyClick(Qt.Key_Minus)
            compare(view.zoom, 1)
            mouseWheel(view, 500, 350, 0, 120, Qt.NoButton, Qt.ControlModifier)
            fuzzyCompare(view.zoom, 1.25, 0.001)
            // Paging resets the zoom.
            keyClick(Qt.Key_Right)
            compare(view.zoom, 1)
            for (let i = 0; i < 40; ++i)
                keyClick(Qt.Key_Plus)
            verify(view.zoom <= view.maxZoom)
            verify(view.maxZoom >= 5)
        }

        function test_fullScreenToggles() {
            const view = open(3, 0, false)
            keyClick(Qt.Key_F)
            verify(view.madeFullScreen)
            keyClick(Qt.Key_F)
            verify(!view.madeFullScreen)
        }

        function test_deleteAsksFirst() {
            verify(ViewerTest.reset())
            const view = open(3, 0, true)
            const before = ViewerTest.deletedCount()
            keyClick(Qt.Key_Delete)
            const dialog = findChild(view, "deleteDialog")
            tryCompare(dialog, "opened", true)
            // "Cancel" holds the keyboard: Enter answers it, and nothing changes.
            keyClick(Qt.Key_Return)
            tryCompare(dialog, "visible", false)
            compare(view.viewer.count, 3)
            compare(ViewerTest.deletedCount(), before)
            view.forceActiveFocus()
            keyClick(Qt.Key_Delete)
            tryCompare(dialog, "opened", true)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            tryCompare(view.viewer, "count", 2)
            tryCompare(view.viewer, "isRemoving", false)
            tryVerify(() => ViewerTest.deletedCount() === before + 1)
        }

        function test_actionsHaveNames() {
            verify(ViewerTest.reset())
            const view = open(2, 0, true)
            compare(findChild(view, "favouriteAction").Accessible.name, view.viewer.isFavourite ? "Favourited" : "Favourite")
            compare(findChild(view, "hideAction").Accessible.name, "Hide")
            compare(findChild(view, "deleteAction").Accessible.name, "Delete")
            verify(findChild(view, "viewerBottomArea").visible)
        }

        function test_noActionsAndNoBottomAreaForOnePhotoOutsideAGroup() {
            const view = open(1, 0, false)
            verify(!findChild(view, "viewerBottomArea").visible)
            compare(findChild(view, "viewerCounter").text, "1 / 1")
        }
    }
}
