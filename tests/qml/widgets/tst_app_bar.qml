import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 600
    height: 200

    LumivastAppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "A title long enough to be cut with an ellipsis when the bar is narrow"
    }

    TestCase {
        name: "AppBar"
        when: windowShown

        function test_backPopsOnlyWhenItCan() {
            Navigator.replaceAll("/splash")
            Navigator.push("/welcome")
            compare(Navigator.depth, 2)
            const back = findChild(bar, "backButton")
            mouseClick(back)
            compare(Navigator.depth, 1)
            compare(Navigator.currentRoute, "/splash")
            mouseClick(back)
            compare(Navigator.depth, 1)
            compare(Navigator.currentRoute, "/splash")
        }

        function test_backByKeyboardAndScreenReader() {
            Navigator.replaceAll("/splash")
            Navigator.push("/welcome")
            Navigator.push("/otp")
            const back = findChild(bar, "backButton")
            compare(back.Accessible.name, "Back")
            compare(back.Accessible.role, Accessible.Button)
            back.forceActiveFocus()
            verify(findChild(back, "focusRing").visible)
            keyClick(Qt.Key_Return)
            compare(Navigator.currentRoute, "/welcome")
            back.Accessible.pressAction()
            compare(Navigator.currentRoute, "/splash")
            compare(Navigator.depth, 1)
        }
    }
}
