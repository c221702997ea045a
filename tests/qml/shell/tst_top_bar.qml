import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1100
    height: 700

    Component {
        id: barComponent

        DesktopTopBar {
            width: 859

            Rectangle {
                objectName: "trailingElement"
                width: 120
                height: 36
                color: "green"
            }
        }
    }

    Component {
        id: wrapperComponent

        DesktopContentWrapper {
            anchors.fill: parent

            Rectangle {
                objectName: "wrappedPage"
                anchors.fill: parent
                color: "#101010"
            }
        }
    }

    SignalSpy {
        id: searchSpy
        signalName: "searchEdited"
    }

    TestCase {
        name: "TopBarAndWrapper"
        when: windowShown

        function test_topBar() {
            const bar = createTemporaryObject(barComponent, scene)
            waitForRendering(bar)
            compare(bar.height, 72)
            verify(Qt.colorEqual(bar.color, "#080808"))
            const field = findChild(bar, "searchField")
            compare(field.width, 320)
            compare(field.height, 36)
            compare(field.placeholderText, "Search groups...")
            compare(field.Accessible.name, "Search groups")
            verify(field.activeFocusOnTab)

            const trailing = findChild(bar, "trailingElement")
            verify(trailing)
            const right = trailing.mapToItem(bar, trailing.width, 0).x
            verify(right > bar.width - 40 && right <= bar.width, "trailing element on the right: " + right)

            searchSpy.target = bar
            searchSpy.clear()
            mouseClick(field)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Backspace)
            compare(searchSpy.count, 3)
            compare(searchSpy.signalArguments[0][0], "a")
            compare(searchSpy.signalArguments[1][0], "ab")
            compare(searchSpy.signalArguments[2][0], "a")
        }

        function test_contentWrapper_data() {
            return [
                { "tag": "wide window", "width": 1100, "expected": 640 },
                { "tag": "narrow window", "width": 700, "expected": 700 - 241 }
            ]
        }

        function test_contentWrapper(data) {
            scene.width = data.width
            const wrapper = createTemporaryObject(wrapperComponent, scene)
            waitForRendering(wrapper)
            const page = findChild(wrapper, "wrappedPage")
            compare(page.width, data.expected)
            const left = page.mapToItem(wrapper, 0, 0).x
            const areaCentre = 241 + (data.width - 241) / 2
            fuzzyCompare(left + page.width / 2, areaCentre, 1)
            scene.width = 1100
        }
    }
}
