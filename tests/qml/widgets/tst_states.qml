import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 600
    height: 500

    property int retries: 0

    ErrorStateWidget {
        id: errorState
        anchors.fill: parent
        message: "No internet connection. Please check your network and try again."
        retry: function () { scene.retries += 1 }
    }

    TestCase {
        name: "States"
        when: windowShown

        function init() {
            scene.retries = 0
            errorState.retry = function () { scene.retries += 1 }
        }

        function test_retryRunsTheRetryAction() {
            const button = findChild(errorState, "retryButton")
            verify(button)
            compare(button.text, "Retry")
            mouseClick(button)
            compare(scene.retries, 1)
            mouseClick(button)
            compare(scene.retries, 2)
        }

        function test_retryWithoutActionIsHarmless() {
            const spy = createTemporaryObject(signalSpy, scene, { target: errorState, signalName: "retryClicked" })
            errorState.retry = null
            mouseClick(findChild(errorState, "retryButton"))
            compare(spy.count, 1)
            compare(scene.retries, 0)
        }

        function test_shimmerListHasFiveRows() {
            const list = createTemporaryObject(shimmerList, scene, { width: 400 })
            verify(list)
            let rows = 0
            for (let i = 0; i < list.children.length; ++i) {
                const row = list.children[i]
                if (row.height === 100) {
                    ++rows
                    compare(row.radius, 12)
                    compare(row.x, 16)
                    compare(row.width, 400 - 32)
                }
            }
            compare(rows, 5)
            compare(list.height, 5 * 100 + 5 * 12)
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
    Component {
        id: shimmerList
        ShimmerList {}
    }
}
