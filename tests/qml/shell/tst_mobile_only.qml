import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1000
    height: 700

    RouteStack {
        id: stack
        anchors.fill: parent
    }

    TestCase {
        name: "MobileOnlyRoutes"
        when: windowShown

        function init() {
            verify(ShellTest.dismissToasts())
            Navigator.replaceAll("/splash")
            tryCompare(stack, "busy", false)
        }

        function test_noticeAndBack_data() {
            return [
                { "tag": "/premium", "notice": "Subscriptions are available on the mobile app" },
                { "tag": "/qr-scanner", "notice": "QR scanner is available on mobile" },
                { "tag": "/selfie", "notice": "Selfie matching is available on mobile" }
            ]
        }

        function test_noticeAndBack(data) {
            const before = stack.currentItem
            Navigator.push(data.tag)
            compare(Navigator.requestedRoute, data.tag)
            tryCompare(Navigator, "depth", 1)
            compare(Navigator.requestedRoute, "/splash")
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            compare(stack.currentItem, before)
            const toasts = ShellTest.toasts()
            compare(toasts.length, 1)
            compare(toasts[0].kind, AppToast.Info)
            compare(toasts[0].title, "Desktop")
            compare(toasts[0].message, data.notice)
        }
    }
}
